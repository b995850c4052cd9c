/*
 * Drives the match dialog of the whole program through standard input, then compares both the
 * console output and the log's bytes. The table covers the course of the dialog: recording, going
 * back and cancelling. The single tests cover how a new match is numbered and joined to a log that
 * is unusual at its end or very long. Expected text is written in UTF-8 and converted just before
 * it is compared.
 */
#include "session.h"
#include "texts.h"

namespace {

using text::ASK_MATCH;
using text::ASK_OPPONENT;
using text::ASK_OUTCOME;
using text::ASK_OWN;
using text::BACK;
using text::echo;

// Held without a line end, so that a test can store it as an unfinished last line; the tables add
// "\n" where the log has one.
const std::string A_BEATS_B_1 = "    1戦目       霊夢 vs 魔理沙      勝";
const std::string C_LOSES_TO_D_2 = "    2戦目       咲夜 vs アリス      負";

struct EntryCase {
  const char* name;
  std::string log_before;  ///< UTF-8 lines, stored with CR LF
  std::string input;       ///< after the main menu's "1"
  std::string dialog;      ///< what the dialog prints, up to its last "戻ります"
  // The whole log afterwards, not just what was added; empty when nothing was recorded.
  std::string log_after;
  friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }
};

class MatchEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(MatchEntry, ShowsAndStoresEachMatch) {
  const EntryCase& c = GetParam();
  const Scratch dir;
  // With no earlier lines the log is not written at all, so these cases also start from a missing
  // file.
  if (!c.log_before.empty()) dir.write_log(stored(c.log_before));
  // The input has to lead back to the main menu, since the "3" added here is meant as the answer
  // that ends the program there.
  const SessionResult run = run_session(dir, "1\n" + c.input + "3\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      same_bytes(run.out, console(text::MAIN_MENU + c.dialog + text::MAIN_MENU + text::FAREWELL)));
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(c.log_after)));
}

// An empty line counts too: one match followed by an empty line makes two lines, so the next match
// is number 3. After a match or a cancel the dialog asks for the own character again, which is why
// these inputs end with "l".
INSTANTIATE_TEST_SUITE_P(
    Dialog, MatchEntry,
    testing::Values(
        EntryCase{"NumbersFromAnEmptyLog", "", "a\nb\n1\nc\nd\n2\nl\n",
                  ASK_MATCH + echo(A_BEATS_B_1) + ASK_MATCH + echo(C_LOSES_TO_D_2) + ASK_OWN + BACK,
                  A_BEATS_B_1 + "\n" + C_LOSES_TO_D_2 + "\n"},
        EntryCase{"NumbersAfterTheLinesAlreadyThere", A_BEATS_B_1 + "\n\n", "c\nd\n2\nl\n",
                  ASK_MATCH + echo("    3戦目       咲夜 vs アリス      負") + ASK_OWN + BACK,
                  A_BEATS_B_1 + "\n\n    3戦目       咲夜 vs アリス      負\n"},
        EntryCase{"BackFromOwnCharacter", "", "l\n", ASK_OWN + BACK, ""},
        EntryCase{"BackFromOwnCharacterOnAnyOtherAnswer", "", "\n", ASK_OWN + BACK, ""},
        EntryCase{"BackFromOpponentDropsTheOwnCharacter", "", "a\nl\n",
                  ASK_OWN + ASK_OPPONENT + BACK, ""},
        EntryCase{"CancelAsksForTheOwnCharacterAgain", "", "a\nb\n3\nl\n",
                  ASK_MATCH + text::CANCELLED + ASK_OWN + BACK, ""},
        EntryCase{"AnyOtherOutcomeCancels", "", "a\nb\n0\nl\n",
                  ASK_MATCH + text::CANCELLED + ASK_OWN + BACK, ""},
        EntryCase{"LongestNameOnBothSides", "", "e\ne\n1\nl\n",
                  ASK_MATCH + echo("    1戦目 パチュリー vs パチュリー  勝") + ASK_OWN + BACK,
                  "    1戦目 パチュリー vs パチュリー  勝\n"},
        EntryCase{"ShortestNameAsOpponent", "", "k\ni\n2\nl\n",
                  ASK_MATCH + echo("    1戦目       美鈴 vs 紫          負") + ASK_OWN + BACK,
                  "    1戦目       美鈴 vs 紫          負\n"},
        EntryCase{"CrLfAnswers", "", "a\r\nb\r\n1\r\nl\r\n",
                  ASK_MATCH + echo(A_BEATS_B_1) + ASK_OWN + BACK, A_BEATS_B_1 + "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchEntryLog, ClosesAnOpenLastLineBeforeNumbering) {
  const Scratch dir;
  dir.write_log(sjis(A_BEATS_B_1));  // saved by an editor without a final line end
  const SessionResult run = run_session(dir, "1\nc\nd\n2\nl\n3\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(A_BEATS_B_1 + "\n" + C_LOSES_TO_D_2 + "\n")));
}

TEST(MatchEntryLog, NumbersOnlyWhatIsReadableBeforeA1A) {
  // Lines after 0x1A are invisible to every reader, so each new match gets the same number; the
  // line the 0x1A stands on is closed first all the same, so that no two lines run together
  // should the 0x1A be removed.
  const Scratch dir;
  const std::string before = stored(A_BEATS_B_1 + "\n") + "\x1a";
  dir.write_log(before);
  run_session(dir, "1\nc\nd\n2\nc\nd\n2\nl\n3\n");
  // Both matches are number 2, after the one readable line. The extra CR LF appears once only,
  // because the second match finds the log already ending in a line end.
  const std::string again = stored("    2戦目       咲夜 vs アリス      負\n");
  EXPECT_TRUE(same_bytes(dir.read_log(), before + "\r\n" + again + again));
}

// 99999 empty lines make the next match number 100000. Its six digits take one column more than
// the usual field and none of them is cut.
TEST(MatchEntryLog, NumberFieldWidensPastFiveDigits) {
  const Scratch dir;
  std::string log;
  for (int i = 0; i < 99999; ++i) log += "\r\n";
  dir.write_log(log);
  run_session(dir, "1\na\nb\n1\nl\n3\n");
  EXPECT_TRUE(
      same_bytes(dir.read_log(), log + stored("100000戦目       霊夢 vs 魔理沙      勝\n")));
}

}  // namespace
