// The dialog that records matches, one after another, until the player steps back.
#pragma once

#include "log/record_match.h"

/// Asks for own character, opponent and outcome, shows the new log line and appends it; repeats
/// until an answer outside the roster returns to the main menu.
void record_matches(ScoreFile& file);
