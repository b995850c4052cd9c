// Which encoding the command line speaks, by the locale and MATCHUP_ENCODING, into a pipe: the
// locale's wherever the output goes (UTF-8 unless it says Shift_JIS), the menus' rule left as it
// was. Every argument echoed in a message comes out in the message's encoding, whichever it was
// typed in. Natively only: a Windows build reads the console's code page, not the locale.
#include "session.h"
#include "texts.h"

namespace {

// Every locale variable the case does not set is unset, so the runner's own cannot decide.
Environment locale(std::initializer_list<std::string> settings) {
  Environment environment = {"LC_ALL", "LC_CTYPE", "LANG"};
  environment.insert(environment.end(), settings);
  return environment;
}

const std::string LINE = "    1戦目       霊夢 vs 魔理沙      勝\n";

enum class Bytes { utf8, shift_jis };

struct EncodingCase {
  const char* name;
  Environment environment;
  std::vector<std::string> args;
  std::string out;  ///< in UTF-8; converted when the case expects Shift_JIS
  std::string err;
  Bytes bytes;
  int status = 0;
  std::string log_after = "";  ///< the log afterwards, in UTF-8; empty: none made
  friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLineEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(CommandLineEncoding, FollowsTheLocale) {
  if (!native_build()) GTEST_SKIP() << "a Windows build reads the console's code page";
  const EncodingCase& c = GetParam();
  const Scratch dir;
  const CommandResult run = run_command(dir, c.args, "", c.environment);
  const auto in = [&](const std::string& text) {
    return c.bytes == Bytes::utf8 ? text : sjis(text);
  };
  EXPECT_EQ(run.status, c.status);
  EXPECT_TRUE(same_bytes(run.out, in(c.out)));
  EXPECT_TRUE(same_bytes(run.err, in(c.err)));
  if (c.log_after.empty()) {
    EXPECT_FALSE(std::filesystem::exists(dir.log_path()));
  } else {
    EXPECT_TRUE(same_bytes(dir.read_log(), stored(c.log_after)));
  }
}

const std::vector<std::string> RECORD = {"record", "a", "b", "win"};
const std::string SEE_HELP = "matchup --help を参照してください\n";
const std::string BAD_OUTCOME = "勝敗はwin、w、1、勝ちかloss、l、2、負けで指定して下さい: ";

INSTANTIATE_TEST_SUITE_P(
    Locales, CommandLineEncoding,
    testing::Values(
        EncodingCase{"Utf8Locale", locale({"LANG=C.UTF-8"}), RECORD, LINE, "", Bytes::utf8, 0,
                     LINE},
        EncodingCase{"MacOsBareCharset", locale({"LC_CTYPE=UTF-8"}), RECORD, LINE, "", Bytes::utf8,
                     0, LINE},
        EncodingCase{"UninstalledUtf8Locale", locale({"LANG=ja_JP.UTF-8"}), RECORD, LINE, "",
                     Bytes::utf8, 0, LINE},
        EncodingCase{"CLocale", locale({"LANG=C"}), RECORD, LINE, "", Bytes::utf8, 0, LINE},
        EncodingCase{"PosixLocale", locale({"LC_ALL=POSIX"}), RECORD, LINE, "", Bytes::utf8, 0,
                     LINE},
        EncodingCase{"NoLocale", locale({}), RECORD, LINE, "", Bytes::utf8, 0, LINE},
        EncodingCase{"ShiftJisLocale", locale({"LANG=ja_JP.SJIS"}), RECORD, LINE, "",
                     Bytes::shift_jis, 0, LINE},
        EncodingCase{"Cp932Locale", locale({"LC_CTYPE=ja_JP.CP932", "LANG=C.UTF-8"}), RECORD, LINE,
                     "", Bytes::shift_jis, 0, LINE},
        EncodingCase{"LcAllFirst", locale({"LC_ALL=C.UTF-8", "LC_CTYPE=ja_JP.SJIS"}), RECORD, LINE,
                     "", Bytes::utf8, 0, LINE},
        // A charset the program does not write: UTF-8, which most of its readers read.
        EncodingCase{"EucJpLocale", locale({"LANG=ja_JP.eucJP"}), RECORD, LINE, "", Bytes::utf8, 0,
                     LINE},
        EncodingCase{"ForcedShiftJis", locale({"LANG=C.UTF-8", "MATCHUP_ENCODING=shift_jis"}),
                     RECORD, LINE, "", Bytes::shift_jis, 0, LINE},
        EncodingCase{"ForcedUtf8", locale({"LANG=ja_JP.SJIS", "MATCHUP_ENCODING=utf-8"}), RECORD,
                     LINE, "", Bytes::utf8, 0, LINE},
        EncodingCase{"HelpInUtf8",
                     locale({"LANG=C.UTF-8"}),
                     {"--version"},
                     "matchup 0.2.0\n",
                     "",
                     Bytes::utf8}),
    [](const auto& info) { return std::string(info.param.name); });

// The report and the errors, which carry Japanese of their own and of the player's.
INSTANTIATE_TEST_SUITE_P(
    Messages, CommandLineEncoding,
    testing::Values(EncodingCase{"MissingLogInUtf8",
                                 locale({"LANG=C.UTF-8"}),
                                 {"report", "--log", "記録.txt"},
                                 "",
                                 "記録.txt: 記録ファイルがありません\n",
                                 Bytes::utf8,
                                 1},
                    EncodingCase{"MissingLogInShiftJis",
                                 locale({"LANG=ja_JP.SJIS"}),
                                 {"report", "--log", "記録.txt"},
                                 "",
                                 "記録.txt: 記録ファイルがありません\n",
                                 Bytes::shift_jis,
                                 1},
                    EncodingCase{"Utf8ArgumentInUtf8",
                                 locale({"LANG=C.UTF-8"}),
                                 {"record", "a", "b", "れいむ"},
                                 "",
                                 BAD_OUTCOME + "れいむ\n" + SEE_HELP,
                                 Bytes::utf8,
                                 2},
                    EncodingCase{"Utf8ArgumentInShiftJis",
                                 locale({"LANG=ja_JP.SJIS"}),
                                 {"record", "a", "b", "れいむ"},
                                 "",
                                 BAD_OUTCOME + "れいむ\n" + SEE_HELP,
                                 Bytes::shift_jis,
                                 2},
                    EncodingCase{"ShiftJisArgumentInUtf8",
                                 locale({"LANG=C.UTF-8"}),
                                 {"record", "a", "b", sjis("負けた")},
                                 "",
                                 BAD_OUTCOME + "負けた\n" + SEE_HELP,
                                 Bytes::utf8,
                                 2},
                    EncodingCase{"ShiftJisArgumentInShiftJis",
                                 locale({"LANG=ja_JP.SJIS"}),
                                 {"record", "a", "b", sjis("負けた")},
                                 "",
                                 BAD_OUTCOME + "負けた\n" + SEE_HELP,
                                 Bytes::shift_jis,
                                 2},
                    // Code page 932 has no emoji: a '?' in its place, the rest as typed.
                    EncodingCase{"CharacterShiftJisLacks",
                                 locale({"LANG=ja_JP.SJIS"}),
                                 {"record", "a", "b", "勝\xF0\x9F\x8E\x89"},
                                 "",
                                 BAD_OUTCOME + "勝?\n" + SEE_HELP,
                                 Bytes::shift_jis,
                                 2},
                    EncodingCase{"UnknownCommandInUtf8",
                                 locale({}),
                                 {"recrod"},
                                 "",
                                 "不明なコマンドです: recrod\nもしかして: record\n" + SEE_HELP,
                                 Bytes::utf8,
                                 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The same report text in either encoding: readable by less and grep in a UTF-8 locale.
TEST(CommandLineEncodingReport, IsTheLocalesWhereverItGoes) {
  if (!native_build()) GTEST_SKIP() << "a Windows build reads the console's code page";
  const Scratch dir;
  dir.write_log(stored(LINE));
  const CommandResult utf8 =
      run_command(dir, {"report", "--own", "a"}, "", locale({"LANG=C.UTF-8"}));
  const CommandResult shift_jis =
      run_command(dir, {"report", "--own", "a"}, "", locale({"LANG=ja_JP.SJIS"}));
  EXPECT_EQ(utf8.status, 0);
  EXPECT_NE(utf8.out.find("使用キャラ 霊夢\n"), std::string::npos) << readable(utf8.out);
  EXPECT_TRUE(same_bytes(shift_jis.out, sjis(utf8.out)));
  // CSV stays UTF-8 in any locale.
  const CommandResult csv =
      run_command(dir, {"report", "--format", "csv"}, "", locale({"LANG=ja_JP.SJIS"}));
  EXPECT_NE(csv.out.find("魔理沙,1,0,100.00"), std::string::npos) << readable(csv.out);
}

// The menus into a pipe keep their Shift_JIS in a UTF-8 locale, opened by --log too.
TEST(CommandLineEncodingMenus, StayShiftJisIntoAPipe) {
  if (!native_build()) GTEST_SKIP() << "the locale is the Linux build's";
  const Scratch dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--log", "score.txt"}}) {
    const CommandResult run = run_command(dir, args, "3\n", locale({"LANG=C.UTF-8"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(same_bytes(run.out, console(text::MAIN_MENU + text::FAREWELL)));
  }
}

}  // namespace
