#include "app/match_entry.h"

#include "app/console.h"
#include "app/roster_menu.h"

namespace {

// 勝敗をカウントします\n
constexpr std::string_view HEADER =
    "\x8f\x9f\x94\x73\x82\xf0\x83\x4a\x83\x45\x83\x93\x83\x67\x82\xb5\x82\xdc\x82\xb7\n";
constexpr std::string_view OWN_KEYS = "l:\x96\xdf\x82\xe9\n";  // l:戻る\n
constexpr std::string_view CHOOSE_OPPONENT =
    "\n\x91\xce\x90\xed\x91\x8a\x8e\xe8\x82\xcc\x83\x4c\x83\x83\x83\x89\x82\xf0\x91\x49\x91\xf0"
    "\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\n";  // \n対戦相手のキャラを選択して下さい\n
constexpr std::string_view OPPONENT_KEYS = " l:\x96\xdf\x82\xe9\n";  //  l:戻る\n
constexpr std::string_view CHOOSE_OUTCOME =
    "\n\x8f\x9f\x94\x73\x8c\x8b\x89\xca\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x89\xba\x82\xb3"
    "\x82\xa2\n";  // \n勝敗結果を入力して下さい\n
constexpr std::string_view OUTCOME_MENU =
    "1:\x8f\x9f\x82\xbf\x81\x40\x81\x40\x81\x40"
    "2:\x95\x89\x82\xaf\x81\x40\x81\x40\x81\x40"
    "3:\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b\n";  // 1:勝ち　　　2:負け　　　3:キャンセル\n
// キャンセルしました\n
constexpr std::string_view CANCELLED =
    "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b\x82\xb5\x82\xdc\x82\xb5\x82\xbd\n";
// 記録できませんでした\n
constexpr std::string_view NOT_RECORDED =
    "\x8b\x4c\x98\x5e\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\n";

bool is_outcome(int code) { return code == WIN_CODE || code == LOSS_CODE; }

}  // namespace

void record_matches(ScoreFile& file) {
  for (;;) {
    print(HEADER);
    print(CHOOSE_OWN);
    print(ROSTER_MENU);
    print(OWN_KEYS);
    const int own = read_choice();
    if (!is_character(own)) break;

    print(CHOOSE_OPPONENT);
    print(ROSTER_MENU);
    print(OPPONENT_KEYS);
    const int opponent = read_choice();
    if (!is_character(opponent)) break;

    print(CHOOSE_OUTCOME);
    print(OUTCOME_MENU);
    const int outcome = read_choice();
    if (!is_outcome(outcome)) {
      print(CANCELLED);
      continue;
    }

    // Stored and synced before the echo can reach the screen: a match the player has seen is
    // on disk, even if the window is closed right after.
    const RecordedMatch match =
        record_match(file, static_cast<CharacterCode>(own), static_cast<CharacterCode>(opponent),
                     static_cast<OutcomeCode>(outcome));
    // A match that could not even be numbered (the log could not be read) has no line to show.
    if (!match.line.empty()) {
      print("\n\n");
      print(match.line);
      print("\n\n");
    }
    if (!match.stored) print(NOT_RECORDED);
  }
  print(GOING_BACK);
}
