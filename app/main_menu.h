// The program's entry: the main menu loop around the two dialogs.
#pragma once

/// Opens score.txt, runs the menu until the player quits and returns the exit status: 0, or 1
/// when score.txt can be neither opened nor created.
int run_main_menu();
