// The dialog that shows the win rates for one character or all, over all or the latest matches.
#pragma once

#include "log/line_reader.h"

/// Asks for the selection and the number of latest matches, then prints the report once.
void show_win_rate(ScoreFile& file);
