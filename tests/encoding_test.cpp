// Which encoding a whole session prints in, by the environment, with output into a pipe: the
// Shift_JIS bytes unless MATCHUP_ENCODING asks for UTF-8; score.txt holds Shift_JIS either way.
#include "session.h"
#include "texts.h"

namespace {

// One match recorded, the report for 霊夢 over all matches, quit.
const std::string INPUT = "1\na\nb\n1\nl\n2\na\na\n3\n";
const std::string LINE = "    1戦目       霊夢 vs 魔理沙      勝";
const std::string REPORT =
    "使用キャラ 霊夢\n霊夢 未遭遇\n魔理沙 1勝0敗 勝率100.00%\n咲夜 未遭遇\nアリス 未遭遇\n"
    "パチュリー 未遭遇\n妖夢 未遭遇\nレミリア 未遭遇\n幽々子 未遭遇\n紫 未遭遇\n萃香 未遭遇\n"
    "美鈴 未遭遇\n\n";
const std::string SESSION = text::MAIN_MENU + text::ASK_MATCH + text::echo(LINE) + text::ASK_OWN +
                            text::BACK + text::MAIN_MENU + text::ASK_SELECTION + text::ASK_COUNT +
                            REPORT + text::MAIN_MENU + text::FAREWELL;

struct EncodingCase {
  const char* name;
  Environment environment;
  bool utf8;
  friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }
};

class Encoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(Encoding, FollowsTheSettingAndStoresShiftJis) {
  const Scratch dir;
  const SessionResult run = run_session(dir, INPUT, {}, GetParam().environment);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(same_bytes(run.out, GetParam().utf8 ? console_bytes(SESSION) : console(SESSION)));
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(LINE + "\n")));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Encoding,
    testing::Values(
        EncodingCase{"NoSetting", {}, false},
        // A UTF-8 locale is the terminal's; a pipe gets the bytes as they are.
        EncodingCase{"Utf8LocaleIntoAPipe", {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"}, false},
        EncodingCase{"ForcedUtf8", {"MATCHUP_ENCODING=utf-8"}, true},
        EncodingCase{"ForcedUtf8UnderAnotherLocale", {"MATCHUP_ENCODING=utf-8", "LC_ALL=C"}, true},
        EncodingCase{"ForcedShiftJis", {"MATCHUP_ENCODING=shift_jis", "LC_ALL=C.UTF-8"}, false},
        EncodingCase{"OtherSpellingIgnored", {"MATCHUP_ENCODING=UTF-8"}, false},
        EncodingCase{"EmptyIgnored", {"MATCHUP_ENCODING="}, false}),
    [](const auto& info) { return std::string(info.param.name); });

class EncodingOnATerminal : public testing::TestWithParam<EncodingCase> {};

// On a terminal the locale's charset says what it reads, and MATCHUP_ENCODING overrides it
// either way.
TEST_P(EncodingOnATerminal, FollowsTheLocaleOrTheSetting) {
  if (!native_build()) {
    GTEST_SKIP() << "the test's terminal is a POSIX pseudo-terminal, which the Windows build does "
                    "not take for a console";
  }
  const Scratch dir;
  const CommandResult run = run_on_terminal(dir, {}, INPUT, GetParam().environment);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(same_bytes(run.out, GetParam().utf8 ? SESSION : sjis(SESSION)));
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(LINE + "\n")));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EncodingOnATerminal,
    testing::Values(EncodingCase{"Utf8Locale", {"LC_ALL=C.UTF-8"}, true},
                    EncodingCase{"ForcedShiftJisUnderAUtf8Locale",
                                 {"LC_ALL=C.UTF-8", "MATCHUP_ENCODING=shift_jis"},
                                 false},
                    EncodingCase{"ShiftJisLocale", {"LC_ALL=ja_JP.SJIS"}, false},
                    EncodingCase{"ForcedUtf8UnderAShiftJisLocale",
                                 {"LC_ALL=ja_JP.SJIS", "MATCHUP_ENCODING=utf-8"},
                                 true},
                    // A locale that names no charset is taken for UTF-8, today's usual terminal.
                    EncodingCase{"PlainLocale", {"LC_ALL=C"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodingStart, ReportsALogThatCannotBeOpenedInUtf8) {
  const Scratch dir;
  std::filesystem::create_directory(dir.log_path());
  const SessionResult run = run_session(dir, "3\n", {}, {"MATCHUP_ENCODING=utf-8"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(same_bytes(run.out, console_bytes(text::CANNOT_OPEN)));
}

}  // namespace
