/*
 * Opens the log once and hands the same ScoreFile to both dialogs for as long as the menu loop
 * runs, closing it after the farewell.
 */
#include "app/main_menu.h"

#include "app/console.h"
#include "app/console_setup.h"
#include "app/match_entry.h"
#include "app/win_rate_dialog.h"
#include "log/score_file.h"
#include "words/texts.h"

int run_main_menu(const std::string& path) {
  ScoreFile file;
  if (!open_score_file(file, path)) {
    // Asked before the path is compared, so a default log in UTF-16 gets this message too.
    if (file.in_utf16) {
      print_typed(path);
      print(CANNOT_OPEN_UTF16);
    } else if (path == SCORE_FILE_NAME) {
      print(CANNOT_OPEN);
    } else {
      print_typed(path);
      print(CANNOT_OPEN_NAMED);
    }
    flush_console();
    hold_console_before_exit();
    return 1;
  }
  for (;;) {
    print(MAIN_MENU);
    const int choice = read_choice();
    if (choice == '1') {
      record_matches(file);
    } else if (choice == '2') {
      show_win_rate(file);
    } else {
      break;
    }
  }
  print(FAREWELL);
  flush_console();
  close_score_file(file);
  return 0;
}
