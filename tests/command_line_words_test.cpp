// The words people type on the command line: outcomes and characters in their many spellings,
// short options, a mistyped command, the log named by --log alone or by MATCHUP_LOG, a reading
// command on a log that is not there, the colour asked for, and the completion scripts.
#include <filesystem>

#include "session.h"
#include "texts.h"

namespace {

const std::string LINE_1 = "    1戦目       霊夢 vs 魔理沙      勝\n";
const std::string LOSS_1 = "    1戦目       霊夢 vs 魔理沙      負\n";

Environment with(Environment environment, const std::string& setting) {
  environment.push_back(setting);
  return environment;
}

struct WordCase {
  std::vector<std::string> args;
  std::string stored;        ///< the log afterwards, in UTF-8
  bool native_only = false;  ///< Shift_JIS typed, which a Windows command line never passes
};

// Each spelling of an outcome and a character is one fresh log and one match in it.
TEST(CommandLineWords, RecordTakesEverySpellingOfAnOutcomeAndACharacter) {
  const std::vector<WordCase> cases = {
      {{"record", "a", "b", "win"}, LINE_1},
      {{"record", "a", "b", "w"}, LINE_1},
      {{"record", "a", "b", "won"}, LINE_1},
      {{"record", "a", "b", "1"}, LINE_1},
      {{"record", "a", "b", "WIN"}, LINE_1},
      {{"record", "a", "b", "W"}, LINE_1},
      {{"record", "a", "b", "Won"}, LINE_1},
      {{"record", "a", "b", "勝"}, LINE_1},
      {{"record", "a", "b", "勝ち"}, LINE_1},
      {{"record", "a", "b", sjis("勝ち")}, LINE_1, true},
      {{"record", "a", "b", "loss"}, LOSS_1},
      {{"record", "a", "b", "l"}, LOSS_1},
      {{"record", "a", "b", "lose"}, LOSS_1},
      {{"record", "a", "b", "lost"}, LOSS_1},
      {{"record", "a", "b", "2"}, LOSS_1},
      {{"record", "a", "b", "LOSS"}, LOSS_1},
      {{"record", "a", "b", "L"}, LOSS_1},
      {{"record", "a", "b", "負"}, LOSS_1},
      {{"record", "a", "b", "負け"}, LOSS_1},
      {{"record", "a", "b", sjis("負け")}, LOSS_1, true},
      {{"record", "A", "B", "win"}, LINE_1},
      {{"record", "K", "e", "loss"}, "    1戦目       美鈴 vs パチュリー  負\n"},
  };
  for (const WordCase& c : cases) {
    if (c.native_only && !native_build()) continue;
    SCOPED_TRACE(readable(c.args[1] + " " + c.args[2] + " " + c.args[3]));
    const Scratch dir;
    const CommandResult run = run_command(dir, c.args);
    EXPECT_EQ(run.status, 0) << readable(run.err);
    EXPECT_TRUE(same_bytes(run.out, console(c.stored)));
    EXPECT_TRUE(same_bytes(dir.read_log(), stored(c.stored)));
  }
}

TEST(CommandLineWords, ShortYesAndCapitalOwn) {
  const Scratch dir;
  dir.write_log(stored(LINE_1 + LOSS_1));
  const CommandResult report = run_command(dir, {"report", "--own", "A", "--format", "csv"});
  EXPECT_EQ(report.status, 0);
  EXPECT_NE(report.out.find("魔理沙,1,1,50.00"), std::string::npos) << report.out;
  const CommandResult undone = run_command(dir, {"undo", "-y"});
  EXPECT_EQ(undone.status, 0) << readable(undone.err);
  EXPECT_TRUE(same_bytes(undone.out, console("取り消しました:\n" + LOSS_1)));
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(LINE_1)));
}

struct SuggestionCase {
  std::string typed;
  std::string suggested;  ///< empty: no suggestion
};

TEST(CommandLineWords, AMistypedCommandGetsTheNearestOne) {
  const std::vector<SuggestionCase> cases = {
      {"recrod", "record"}, {"reprot", "report"}, {"exprot", "export"}, {"matirx", "matrix"},
      {"udno", "undo"},     {"htm", "html"},      {"Record", "record"}, {"x", ""},
      {"statistics", ""},
  };
  for (const SuggestionCase& c : cases) {
    SCOPED_TRACE(c.typed);
    const Scratch dir;
    const CommandResult run = run_command(dir, {c.typed});
    EXPECT_EQ(run.status, 2);
    const std::string hint = c.suggested.empty() ? "" : "もしかして: " + c.suggested + "\n";
    EXPECT_TRUE(same_bytes(run.err, console("不明なコマンドです: " + c.typed + "\n" + hint +
                                            "matchup --help を参照してください\n")));
    EXPECT_FALSE(std::filesystem::exists(dir.log_path()));
  }
}

// A hotkey started in the wrong folder must not show an empty log's figures as the player's:
// every command that only reads says the log is not there, prints nothing else and creates
// nothing, a symlink to nowhere included.
TEST(CommandLineWords, ReadingCommandsRefuseALogThatIsNotThere) {
  const Scratch dir;
  std::filesystem::create_symlink(dir.path() / "gone.txt", dir.path() / "dangling.txt");
  for (const std::string log : {"score.txt", "dangling.txt"}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"report"},
                                                 {"report", "--format", "json"},
                                                 {"matrix"},
                                                 {"export"},
                                                 {"html", "-o", "page.html"}}) {
      std::vector<std::string> with_log = args;
      with_log.insert(with_log.end(), {"--log", log});
      SCOPED_TRACE(args[0] + " on " + log);
      const CommandResult run = run_command(dir, with_log);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(same_bytes(run.err, console(log + ": 記録ファイルがありません\n")));
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone.txt"));
      EXPECT_FALSE(std::filesystem::exists(dir.log_path()));
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "page.html"));
    }
  }
}

// MATCHUP_LOG names the log for every command and for the menus; --log wins over it.
TEST(CommandLineWords, TheLogFromTheEnvironmentOrBeforeTheCommand) {
  const Scratch dir;
  const Environment elsewhere = with(shift_jis_locale(), "MATCHUP_LOG=elsewhere.txt");
  EXPECT_EQ(run_command(dir, {"record", "a", "b", "win"}, "", elsewhere).status, 0);
  EXPECT_TRUE(same_bytes(read_file(dir.path() / "elsewhere.txt"), stored(LINE_1)));
  EXPECT_EQ(
      run_command(dir, {"record", "a", "b", "loss", "--log", "named.txt"}, "", elsewhere).status,
      0);
  EXPECT_TRUE(same_bytes(read_file(dir.path() / "named.txt"), stored(LOSS_1)));
  EXPECT_TRUE(same_bytes(read_file(dir.path() / "elsewhere.txt"), stored(LINE_1)));
  EXPECT_FALSE(std::filesystem::exists(dir.log_path()));
  // A name in Japanese reaches the file calls whole, on Windows too.
  EXPECT_EQ(run_command(dir, {"record", "a", "b", "win"}, "",
                        with(shift_jis_locale(), "MATCHUP_LOG=記録.txt"))
                .status,
            0);
  EXPECT_TRUE(same_bytes(read_file(dir.path() / "記録.txt"), stored(LINE_1)));

  // The menus, on the log named either way; into a pipe they stay byte for byte the menus.
  const std::string one_match = "1\na\nb\n1\nl\n3\n";
  const std::string session = text::MAIN_MENU + text::ASK_MATCH +
                              text::echo(LINE_1.substr(0, LINE_1.size() - 1)) + text::ASK_OWN +
                              text::BACK + text::MAIN_MENU + text::FAREWELL;
  const SessionResult from_environment =
      run_session(dir, one_match, {}, {"MATCHUP_LOG=elsewhere.txt"});
  EXPECT_EQ(from_environment.status, 0);
  EXPECT_TRUE(same_bytes(read_file(dir.path() / "elsewhere.txt"),
                         stored(LINE_1 + "    2戦目       霊夢 vs 魔理沙      勝\n")));
  const CommandResult named = run_command(dir, {"--log", "menus.txt"}, one_match, elsewhere);
  EXPECT_EQ(named.status, 0);
  EXPECT_TRUE(same_bytes(named.out, console(session)));
  EXPECT_TRUE(same_bytes(read_file(dir.path() / "menus.txt"), stored(LINE_1)));
  EXPECT_FALSE(std::filesystem::exists(dir.log_path()));
}

TEST(CommandLineWords, TheMenusOnALogThatCannotBeOpenedNameIt) {
  const Scratch dir;
  std::filesystem::create_directory(dir.path() / "logs");
  const CommandResult run = run_command(dir, {"--log", "logs"}, "3\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(same_bytes(run.out, console("logsを開けませんでした\n")));
}

// Into a pipe the matrix has colour only when asked for: --color beats NO_COLOR either way.
TEST(CommandLineWords, ColourAsAskedFor) {
  const Scratch dir;
  dir.write_log(stored(LINE_1 + LOSS_1));
  struct ColourCase {
    std::vector<std::string> args;
    std::string no_color;
    bool coloured;
  };
  const std::vector<ColourCase> cases = {
      {{"matrix"}, "", false},
      {{"matrix", "--color=auto"}, "", false},
      {{"matrix", "--color=always"}, "", true},
      {{"matrix", "--color", "always"}, "1", true},
      {{"matrix", "--color=never"}, "", false},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.args.back() + " NO_COLOR=" + c.no_color);
    const CommandResult run =
        run_command(dir, c.args, "", with(shift_jis_locale(), "NO_COLOR=" + c.no_color));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.find("\x1b[") != std::string::npos, c.coloured);
  }
  const CommandResult wrong = run_command(dir, {"matrix", "--color=yes"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_TRUE(same_bytes(wrong.err, console("--color はauto、always、neverで指定して下さい: yes\n"
                                            "matchup --help を参照してください\n")));
}

TEST(CommandLineWords, CompletionScriptsForEachShell) {
  const Scratch dir;
  for (const std::string shell : {"bash", "zsh", "fish", "powershell"}) {
    const CommandResult run = run_command(dir, {"completions", shell});
    EXPECT_EQ(run.status, 0) << shell;
    EXPECT_NE(run.out.find("completion for " + (shell == "powershell" ? "PowerShell" : shell)),
              std::string::npos)
        << shell;
    // The names are UTF-8 whatever the locale: a shell's script is.
    EXPECT_NE(run.out.find("パチュリー"), std::string::npos) << shell;
  }
  const CommandResult missing = run_command(dir, {"completions"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(same_bytes(
      missing.err, console("completions にはシェル (bash、zsh、fish、powershell) を指定して下さい\n"
                           "matchup --help を参照してください\n")));
  const CommandResult unknown = run_command(dir, {"completions", "tcsh"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(
      same_bytes(unknown.err, console("シェルはbash、zsh、fish、powershellで指定して下さい: tcsh\n"
                                      "matchup --help を参照してください\n")));
}

}  // namespace
