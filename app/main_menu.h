// The program's entry: the main menu loop around the two dialogs.
#pragma once

#include <string>

#include "log/score_file.h"

/// Opens the log at `path`, runs the menu until the player quits and returns the exit status:
/// 0, or 1 when the log can be neither opened nor created.
int run_main_menu(const std::string& path = SCORE_FILE_NAME);
