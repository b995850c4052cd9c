/*
 * Runs the whole program on prepared standard input, each time in a fresh folder, and compares its
 * output bytes, exit status or log with what is expected. A table covers which answers open the
 * match dialog and which end the program. The single tests cover the start: a missing log is made,
 * an existing one kept, and one that cannot serve as a log ends the run with status 1 before the
 * menu.
 */
#include "session.h"
#include "texts.h"

namespace {

struct MenuCase {
  const char* name;
  std::string input;
  std::string output;
  friend void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }
};

class MainMenu : public testing::TestWithParam<MenuCase> {};

TEST_P(MainMenu, AnswersByTheFirstByteOfEachLine) {
  const Scratch dir;
  const SessionResult run = run_session(dir, GetParam().input);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(same_bytes(run.out, console(GetParam().output)));
}

const std::string QUIT = text::MAIN_MENU + text::FAREWELL;
const std::string ENTRY_AND_BACK = text::MAIN_MENU + text::ASK_OWN + text::BACK;

// "1 and more" opens the dialog just as "1" does. "x" ends the program at once, so the "1" on the
// line after it opens nothing.
INSTANTIATE_TEST_SUITE_P(
    Answers, MainMenu,
    testing::Values(MenuCase{"Three", "3\n", QUIT}, MenuCase{"Letter", "x\n1\n", QUIT},
                    MenuCase{"EmptyLine", "\n1\n", QUIT}, MenuCase{"EndOfInput", "", QUIT},
                    MenuCase{"EndOfInputWithoutLineEnd", "3", QUIT},
                    MenuCase{"CrLfLine", "3\r\n", QUIT},
                    MenuCase{"OneWithTrailingText", "1 and more\nl\n3\n", ENTRY_AND_BACK + QUIT},
                    MenuCase{"MenuAgainAfterEachDialog", "1\r\nl\r\n1\nm\n",
                             ENTRY_AND_BACK + ENTRY_AND_BACK + QUIT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainMenuStart, CreatesAMissingLogEmpty) {
  const Scratch dir;
  EXPECT_EQ(run_session(dir, "3\n").status, 0);
  ASSERT_TRUE(std::filesystem::exists(dir.log_path()));
  EXPECT_EQ(std::filesystem::file_size(dir.log_path()), 0u);
}

TEST(MainMenuStart, KeepsAnExistingLogAsItIs) {
  const Scratch dir;
  const std::string log = stored("    1戦目       霊夢 vs 魔理沙      勝\n") + "\x1a tail";
  dir.write_log(log);
  EXPECT_EQ(run_session(dir, "3\n").status, 0);
  EXPECT_TRUE(same_bytes(dir.read_log(), log));
}

TEST(MainMenuStart, ReportsALogThatCannotBeOpenedAndStops) {
  const Scratch dir;
  // A folder under the log's name exists but cannot be opened as a file. The input below would
  // record a match if the program went on.
  std::filesystem::create_directory(dir.log_path());
  const SessionResult run = run_session(dir, "1\na\nb\n1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(same_bytes(run.out, console(text::CANNOT_OPEN)));
}

// A log saved as UTF-16 is refused as one that cannot be opened, saying why, and left as it is.
TEST(MainMenuStart, RefusesALogInUtf16AndStops) {
  const Scratch dir;
  // The length is given because the text holds NUL bytes, at the first of which a plain conversion
  // would stop. The literal is split after \xfe, or the digit 1 would be read as part of that
  // escape.
  const std::string log = std::string(
      "\xff\xfe"
      "1\0\r\0\n\0",
      8);
  dir.write_log(log);
  const SessionResult run = run_session(dir, "1\na\nb\n1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(same_bytes(run.out, console(text::CANNOT_OPEN_UTF16)));
  EXPECT_TRUE(same_bytes(dir.read_log(), log));
}

// A device is no log: read as one, /dev/zero would keep the count busy forever.
TEST(MainMenuStart, RefusesALogThatIsNotARegularFile) {
  if (!native_build()) GTEST_SKIP() << "a POSIX device";
  const Scratch dir;
  std::filesystem::create_symlink("/dev/zero", dir.log_path());
  const SessionResult run = run_session(dir, "1\na\nb\n1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(same_bytes(run.out, console(text::CANNOT_OPEN)));
}

}  // namespace
