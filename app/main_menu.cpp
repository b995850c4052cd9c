#include "app/main_menu.h"

#include "app/console.h"
#include "app/match_entry.h"
#include "app/win_rate_dialog.h"
#include "log/score_file.h"

namespace {

constexpr std::string_view MENU =
    "\n\n1:\x8f\x9f\x94\x73\x83\x4a\x83\x45\x83\x93\x83\x67\x81\x40"
    "2:\x8f\x9f\x97\xa6\x8f\x6f\x97\xcd\x81\x40"
    "3:\x8f\x49\x97\xb9\n";  // \n\n1:勝敗カウント　2:勝率出力　3:終了\n
constexpr std::string_view FAREWELL = "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\n";  // 終了します\n
// score.txtを開けませんでした\n
constexpr std::string_view CANNOT_OPEN =
    "score.txt\x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\n";

}  // namespace

int run_main_menu() {
  ScoreFile file;
  if (!open_score_file(file)) {
    print(CANNOT_OPEN);
    flush_console();
    return 1;
  }
  for (;;) {
    print(MENU);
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
