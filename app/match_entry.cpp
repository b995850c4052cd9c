#include "app/match_entry.h"

#include "app/console.h"
#include "words/texts.h"

namespace {

bool is_outcome(int code) {
  return code == static_cast<char>(Outcome::win) || code == static_cast<char>(Outcome::loss);
}

}  // namespace

void record_matches(ScoreFile& file) {
  for (;;) {
    print(RECORD_HEADER);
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
        record_match(file, static_cast<Own>(own), static_cast<Opponent>(opponent),
                     static_cast<Outcome>(outcome));
    // A match that could not even be numbered (the log could not be read) has no line to show.
    if (!match.line.empty()) {
      print("\n\n");
      print(match.line);
      print("\n\n");
    }
    if (!match.status) print(NOT_RECORDED);
  }
  print(GOING_BACK);
}
