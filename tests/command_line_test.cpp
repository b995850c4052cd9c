// The command line: each command line with what it prints on both streams, its exit status and
// the log it leaves. Expected texts are UTF-8 here; text goes out in Shift_JIS into a pipe,
// CSV and JSON in UTF-8 whatever the console.
#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <optional>
#include <random>
#include <thread>

#include "log/facts.h"
#include "session.h"
#include "texts.h"

namespace {

// The start of a log line as record_match writes it, in UTF-8: the number, padded.
std::string numbered(int number) {
  std::string number_text = std::to_string(number);
  std::string out(number_text.size() < 5 ? 5 - number_text.size() : 0, ' ');
  return out + number_text + "戦目 ";
}

// A log line as record_match writes it, given in UTF-8.
std::string line(int number, std::string_view own, std::string_view opponent, bool won) {
  std::string out = numbered(number);
  out += std::string(10 - sjis(own).size(), ' ') + std::string(own) + " vs ";
  out += std::string(opponent) + std::string(11 - sjis(opponent).size(), ' ');
  out += won ? " 勝\n" : " 負\n";
  return out;
}

constexpr std::array<std::string_view, 11> NAMES = {"霊夢",       "魔理沙", "咲夜",     "アリス",
                                                    "パチュリー", "妖夢",   "レミリア", "幽々子",
                                                    "紫",         "萃香",   "美鈴"};

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Six lines, the third written by hand: line numbers in the export skip it.
const std::string LOG = line(1, "霊夢", "魔理沙", true) + line(2, "霊夢", "魔理沙", false) +
                        "note\n" + line(4, "魔理沙", "霊夢", true) + line(5, "霊夢", "咲夜", true) +
                        line(6, "霊夢", "咲夜", true);

const std::string SEE_HELP = "matchup --help を参照してください\n";

const std::string HELP =
    "使い方:\n"
    "  matchup [--log PATH]                  メニューで記録と勝率表示\n"
    "  matchup record 自キャラ 相手 win|loss  1試合を記録し、その行を表示\n"
    "                 [--vs 名前]            (--vs: 対戦者の名前も保存)\n"
    "  matchup undo [--yes|-y]               最後に記録した1試合を取り消す\n"
    "  matchup report [--own C] [範囲] [絞り込み] [--min N] [--format text|csv|json]\n"
    "                 [--by rival]\n"
    "                                        相手ごとの勝敗、勝率と95%区間、得意と苦手、\n"
    "                                        連勝と連敗、最近の10試合\n"
    "  matchup matrix [範囲] [絞り込み] [--all] [--format text|csv|json]\n"
    "                 [--color auto|always|never]\n"
    "                                        全キャラ対全キャラの勝敗表\n"
    "  matchup export [--from N] [--to M] [絞り込み] [--format csv|json]\n"
    "                                        試合を記録順に書き出す (日付と対戦者も)\n"
    "  matchup html [--own C] [範囲] [絞り込み] [--min N] [--by rival]\n"
    "               [-o FILE]\n"
    "                                        相性表と勝率の推移のページ (HTML)\n"
    "  matchup check [--fix]                 日付のある行と、どの行にも合わない日付を数える\n"
    "                                        (--fix: 日付を行に合わせて書き直す)\n"
    "  matchup note [自キャラ 相手 [メモ|--clear]]\n"
    "                                        相手ごとのメモの一覧、表示、保存、削除\n"
    "                                        (自キャラを - にするとどの自キャラでも)\n"
    "  matchup completions bash|zsh|fish|powershell\n"
    "                                        シェルの補完スクリプトを表示\n"
    "  matchup serve [--port N] [--open] [--files DIR] [--new-token]\n"
    "                [--lan [ADDRESS]]\n"
    "                                        ブラウザで記録と成績、配信用のオーバーレイ\n"
    "                                        (合言葉は設定フォルダのmatchup/tokenに保存して\n"
    "                                        次の起動でも同じアドレス。--new-token: 作り直す。\n"
    "                                        --lan: 同じネットワークのスマートフォンからも)\n"
    "  matchup --help | -h                   この説明\n"
    "  matchup --version                     版を表示\n"
    "\n"
    "どのコマンドにも --log PATH (記録ファイル、既定は環境変数MATCHUP_LOGか\n"
    "今のフォルダのscore.txt)。\n"
    "キャラはa～kか名前: a:霊夢 b:魔理沙 c:咲夜 d:アリス e:パチュリー f:妖夢\n"
    "g:レミリア h:幽々子 i:紫 j:萃香 k:美鈴。--own にはlかall (全キャラ) も使えます。\n"
    "勝敗はwin、w、1、勝ちかloss、l、2、負け。\n"
    "範囲は [--from N] [--to M] [--last K]: N行目からM行目まで (exportの番号)、\n"
    "そのうち最新K試合だけを計算の対象にします (既定は全試合)。\n"
    "絞り込みは [--since 日付] [--until 日付] [--today] [--week] [--session [N]]\n"
    "[--gap 時間] [--rival 名前]: 日付はYYYY-MM-DDでこの端末の時刻の日付 (両端を含む)、\n"
    "--week は今週の月曜から今日まで、--session は最新のセッション、--session N は\n"
    "最新からN番目 (間が --gap 未満の試合のひと続き、既定は3h、90mや1h30mとも)、\n"
    "--rival は対戦者の名前 (record --vs)。日付で絞ると日付のない試合は除き、その数を示します。\n"
    "--min N は得意と苦手に挙げる相手の最少試合数 (既定は5)。\n"
    "--by rival は相手キャラではなく対戦者 (record --vs の名前) ごとに数えます\n"
    "(htmlではページの最後に対戦者ごとの表)。\n"
    "--all は試合のない行と列も表に出します (端末の幅に合わせた表で)。\n";

const std::string REPORT_HEAD =
    "相手           勝     敗     勝率       95%区間      現在  最長連勝  最長連敗\n";
const std::string UNMET_AFTER_C =
    "アリス     未遭遇\n"
    "パチュリー 未遭遇\n"
    "妖夢       未遭遇\n"
    "レミリア   未遭遇\n"
    "幽々子     未遭遇\n"
    "紫         未遭遇\n"
    "萃香       未遭遇\n"
    "美鈴       未遭遇\n";

// Too few matches for any opponent to be named best or worst; the form oldest first.
const std::string REPORT_A =
    "使用キャラ 霊夢\n対象 全試合中 4試合\n" + REPORT_HEAD +
    "霊夢       未遭遇\n"
    "魔理沙          1      1   50.00%    9.45-90.55     1連敗         1         1\n"
    "咲夜            2      0  100.00%  34.23-100.00     2連勝         2         0\n" +
    UNMET_AFTER_C +
    "合計            3      1   75.00%   30.06-95.45     2連勝         2         1\n"
    "得意 (5試合以上で勝ち越し、下限の高い順): なし\n"
    "苦手 (5試合以上で負け越し、上限の低い順): なし\n"
    "最近 (左が古い): ○●○○\n";

// The latest three lines: 4, 5 and 6, of which 5 and 6 are the player's as a.
const std::string REPORT_A_LAST_3 =
    "使用キャラ 霊夢\n対象 最新3試合中 2試合\n" + REPORT_HEAD +
    "霊夢       未遭遇\n"
    "魔理沙     未遭遇\n"
    "咲夜            2      0  100.00%  34.23-100.00     2連勝         2         0\n" +
    UNMET_AFTER_C +
    "合計            2      0  100.00%  34.23-100.00     2連勝         2         0\n"
    "得意 (5試合以上で勝ち越し、下限の高い順): なし\n"
    "苦手 (5試合以上で負け越し、上限の低い順): なし\n"
    "最近 (左が古い): ○○\n";

const std::string REPORT_ALL_EMPTY = "使用キャラ 全キャラ\n対象 全試合中 0試合\n" + REPORT_HEAD +
                                     "霊夢       未遭遇\n魔理沙     未遭遇\n咲夜       未遭遇\n" +
                                     UNMET_AFTER_C +
                                     "合計       未遭遇\n"
                                     "得意 (5試合以上で勝ち越し、下限の高い順): なし\n"
                                     "苦手 (5試合以上で負け越し、上限の低い順): なし\n"
                                     "最近 (左が古い): -\n";

const std::string EXPORT_CSV =
    "\xEF\xBB\xBFnumber,own,opponent,outcome,date,rival\n1,霊夢,魔理沙,win,,\n2,霊夢,魔理沙,loss,,"
    "\n"
    "4,魔理沙,霊夢,win,,\n5,霊夢,咲夜,win,,\n6,霊夢,咲夜,win,,\n";

const std::string EXPORT_JSON =
    "[\n"
    "  {\"number\": 1, \"own\": \"霊夢\", \"opponent\": \"魔理沙\", \"outcome\": \"win\", "
    "\"date\": null, \"rival\": null},\n"
    "  {\"number\": 2, \"own\": \"霊夢\", \"opponent\": \"魔理沙\", \"outcome\": \"loss\", "
    "\"date\": null, \"rival\": null},\n"
    "  {\"number\": 4, \"own\": \"魔理沙\", \"opponent\": \"霊夢\", \"outcome\": \"win\", "
    "\"date\": null, \"rival\": null},\n"
    "  {\"number\": 5, \"own\": \"霊夢\", \"opponent\": \"咲夜\", \"outcome\": \"win\", \"date\": "
    "null, \"rival\": null},\n"
    "  {\"number\": 6, \"own\": \"霊夢\", \"opponent\": \"咲夜\", \"outcome\": \"win\", \"date\": "
    "null, \"rival\": null}\n"
    "]\n";

enum class Form { text, bytes };

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  std::optional<std::string> log;  ///< score.txt before, in UTF-8; none: no log
  std::string out;
  Form form = Form::text;
  std::string err = "";
  int status = 0;
  std::optional<std::string> log_after = std::nullopt;  ///< none: as before
  const char* native_only = nullptr;  ///< why the case means something only in a native build
  Environment environment = shift_jis_locale();
  friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLine : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandLine, PrintsExitsAndLeavesTheLog) {
  const CommandCase& c = GetParam();
  if (c.native_only && !native_build()) GTEST_SKIP() << c.native_only;
  const Scratch dir;
  if (c.log) dir.write_log(stored(*c.log));
  const CommandResult run = run_command(dir, c.args, "", c.environment);
  EXPECT_EQ(run.status, c.status);
  EXPECT_TRUE(same_bytes(run.out, c.form == Form::text ? console(c.out) : console_bytes(c.out)));
  EXPECT_TRUE(same_bytes(run.err, console(c.err)));
  const std::optional<std::string> after = c.log_after ? c.log_after : c.log;
  if (after) {
    EXPECT_TRUE(same_bytes(dir.read_log(), stored(*after)));
  } else {
    EXPECT_FALSE(std::filesystem::exists(dir.log_path())) << "a log was created";
  }
}

std::string usage_error(const std::string& what) { return what + "\n" + SEE_HELP; }

INSTANTIATE_TEST_SUITE_P(
    Informing, CommandLine,
    testing::Values(CommandCase{"Version", {"--version"}, std::nullopt, "matchup 0.2.0\n"},
                    CommandCase{"Help", {"--help"}, std::nullopt, HELP},
                    CommandCase{"ShortHelp", {"-h"}, std::nullopt, HELP},
                    CommandCase{
                        "HelpAfterACommand", {"record", "a", "--help"}, std::nullopt, HELP}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Recording, CommandLine,
    testing::Values(CommandCase{"FirstMatchCreatesTheLog",
                                {"record", "a", "b", "win"},
                                std::nullopt,
                                line(1, "霊夢", "魔理沙", true),
                                Form::text,
                                "",
                                0,
                                line(1, "霊夢", "魔理沙", true)},
                    CommandCase{"NumbersAfterEveryLine",
                                {"record", "k", "e", "loss"},
                                LOG,
                                line(7, "美鈴", "パチュリー", false),
                                Form::text,
                                "",
                                0,
                                LOG + line(7, "美鈴", "パチュリー", false)},
                    CommandCase{"NamesInUtf8",
                                {"record", "咲夜", "萃香", "win"},
                                "",
                                line(1, "咲夜", "萃香", true),
                                Form::text,
                                "",
                                0,
                                line(1, "咲夜", "萃香", true)},
                    CommandCase{
                        "NamesInShiftJis",
                        {"record", sjis("レミリア"), sjis("紫"), "loss"},
                        "",
                        line(1, "レミリア", "紫", false),
                        Form::text,
                        "",
                        0,
                        line(1, "レミリア", "紫", false),
                        "a Windows command line reaches the program as UTF-16, never as Shift_JIS"},
                    CommandCase{"OtherLog",
                                {"record", "a", "b", "win", "--log", "other.txt"},
                                "",
                                line(1, "霊夢", "魔理沙", true)}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Reading, CommandLine,
    testing::Values(
        CommandCase{"ReportOneOwn", {"report", "--own", "a"}, LOG, REPORT_A},
        CommandCase{"ReportOwnByName", {"report", "--own=霊夢"}, LOG, REPORT_A},
        // Met twice each: the winning matchup best, the even one neither best nor worst.
        CommandCase{"ReportBestAndWorst",
                    {"report", "--own", "a", "--min", "2"},
                    LOG,
                    REPORT_A.substr(0, REPORT_A.find("得意")) +
                        "得意 (2試合以上で勝ち越し、下限の高い順): 咲夜\n"
                        "苦手 (2試合以上で負け越し、上限の低い順): なし\n"
                        "最近 (左が古い): ○●○○\n"},
        CommandCase{"ReportLatest", {"report", "--own", "a", "--last", "3"}, LOG, REPORT_A_LAST_3},
        CommandCase{"ReportEmptyLog", {"report", "--own", "all"}, "", REPORT_ALL_EMPTY},
        CommandCase{"ReportCsv",
                    {"report", "--own", "a", "--format", "csv"},
                    LOG,
                    "\xEF\xBB\xBFopponent,wins,losses,rate,low,high\n霊夢,0,0,,,\n"
                    "魔理沙,1,1,50.00,9.45,90.55\n咲夜,2,0,100.00,34.23,100.00\nアリス,0,0,,,\n"
                    "パチュリー,0,0,,,\n妖夢,0,0,,,\nレミリア,0,0,,,\n幽々子,0,0,,,\n紫,0,0,,,\n"
                    "萃香,0,0,,,\n美鈴,0,0,,,\n",
                    Form::bytes},
        CommandCase{"ExportCsvByDefault", {"export"}, LOG, EXPORT_CSV, Form::bytes},
        CommandCase{"ExportJson", {"export", "--format", "json"}, LOG, EXPORT_JSON, Form::bytes},
        // A range of one line is no range whose start is after its end.
        CommandCase{"ExportOneLine",
                    {"export", "--from", "5", "--to", "5"},
                    LOG,
                    "\xEF\xBB\xBFnumber,own,opponent,outcome,date,rival\n5,霊夢,咲夜,win,,\n",
                    Form::bytes},
        CommandCase{"ExportEmptyJson", {"export", "--format", "json"}, "", "[]\n", Form::bytes},
        // A first batch of lines with no match in it: the array still opens without a comma.
        CommandCase{"ExportJsonAfterABatchOfNotes",
                    {"export", "--format", "json"},
                    repeated("note\n", 5000) + line(5001, "咲夜", "美鈴", false),
                    "[\n  {\"number\": 5001, \"own\": \"咲夜\", \"opponent\": \"美鈴\", "
                    "\"outcome\": \"loss\", \"date\": null, \"rival\": null}\n]\n",
                    Form::bytes},
        CommandCase{"LogBeforeTheCommand",
                    {"--log", "other.txt", "export"},
                    std::nullopt,
                    "",
                    Form::text,
                    "other.txt: 記録ファイルがありません\n",
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    UsageErrors, CommandLine,
    testing::Values(
        CommandCase{"UnknownCommand",
                    {"recrod", "a", "b", "win"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("不明なコマンドです: recrod\nもしかして: record"),
                    2},
        CommandCase{"UnknownOption",
                    {"undo", "--own", "a"},
                    LOG,
                    "",
                    Form::text,
                    usage_error("このコマンドにないオプションです: --own"),
                    2},
        CommandCase{"BadLetter",
                    {"record", "z", "b", "win"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("キャラはa～kか名前で指定して下さい: z"),
                    2},
        CommandCase{"MisspeltOutcome",
                    {"record", "a", "b", "draw"},
                    LOG,
                    "",
                    Form::text,
                    usage_error("勝敗はwin、w、1、勝ちかloss、l、2、負けで指定して下さい: draw"),
                    2},
        CommandCase{
            "TooFewArguments",
            {"record", "a", "b"},
            std::nullopt,
            "",
            Form::text,
            usage_error("record には自キャラ、相手、勝敗 (winかloss) の3つを指定して下さい"),
            2},
        CommandCase{"ExtraArgument",
                    {"report", "a"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("余分な引数です: a"),
                    2},
        CommandCase{"CountNotANumber",
                    {"report", "--last", "ten"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("--last には0以上の整数を指定して下さい: ten"),
                    2},
        CommandCase{"NegativeCount",
                    {"matrix", "--last", "-1"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("--last には0以上の整数を指定して下さい: -1"),
                    2},
        // The menu takes "a" for every match; on the command line all is the default, and "a"
        // is no count.
        CommandCase{"CountIsNotTheMenusAll",
                    {"report", "--last", "a"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("--last には0以上の整数を指定して下さい: a"),
                    2},
        CommandCase{"MissingValue",
                    {"report", "--own"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("値がありません: --own"),
                    2},
        CommandCase{"BadSelection",
                    {"report", "--own", "m"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("--own はa～k、名前、lかallで指定して下さい: m"),
                    2},
        CommandCase{"TextExport",
                    {"export", "--format", "text"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("このコマンドにない形式です: text"),
                    2},
        CommandCase{"PageHasNoFormat",
                    {"html", "--format", "json"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("このコマンドにないオプションです: --format"),
                    2},
        CommandCase{"MenusLogEmpty",
                    {"--log="},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("値がありません: --log"),
                    2},
        CommandCase{"MenusLogMissing",
                    {"--log"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("値がありません: --log"),
                    2},
        CommandCase{"PageFileMissing",
                    {"html", "-o"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("値がありません: -o"),
                    2},
        // An empty value is no value, named as the option was typed.
        CommandCase{"PageFileEmpty",
                    {"html", "--output="},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("値がありません: --output"),
                    2},
        CommandCase{"PageFileEmptyApart",
                    {"html", "--output", ""},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("値がありません: --output"),
                    2},
        CommandCase{"PageFileEmptyShort",
                    {"html", "-o", ""},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("値がありません: -o"),
                    2},
        // An empty path names no file at all, not a log with no matches.
        CommandCase{"LogPathEmpty",
                    {"report", "--log", ""},
                    LOG,
                    "",
                    Form::text,
                    usage_error("値がありません: --log"),
                    2},
        CommandCase{"LogPathEmptyInline",
                    {"record", "a", "b", "win", "--log="},
                    LOG,
                    "",
                    Form::text,
                    usage_error("値がありません: --log"),
                    2},
        CommandCase{"ShortOptionElsewhere",
                    {"report", "-o", "x"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("このコマンドにないオプションです: -o"),
                    2},
        // Lines are numbered from 1; a range that ends before it starts is no range.
        CommandCase{"LineZero",
                    {"report", "--from", "0"},
                    LOG,
                    "",
                    Form::text,
                    usage_error("--from には1以上の行番号を指定して下さい: 0"),
                    2},
        CommandCase{"LineNotANumber",
                    {"export", "--to=last"},
                    LOG,
                    "",
                    Form::text,
                    usage_error("--to には1以上の行番号を指定して下さい: last"),
                    2},
        CommandCase{"RangeBackwards",
                    {"html", "--to", "3", "--from", "9"},
                    LOG,
                    "",
                    Form::text,
                    usage_error("--from の行番号が --to より後ろです: 9 > 3"),
                    2},
        CommandCase{"NegativeLeast",
                    {"report", "--min", "-1"},
                    LOG,
                    "",
                    Form::text,
                    usage_error("--min には0以上の整数を指定して下さい: -1"),
                    2},
        CommandCase{"AllIsTheMatrixAlone",
                    {"report", "--all"},
                    LOG,
                    "",
                    Form::text,
                    usage_error("このコマンドにないオプションです: --all"),
                    2},
        CommandCase{"PortBeyondTheLast",
                    {"serve", "--port", "65536"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("--port には0～65535の整数を指定して下さい: 65536"),
                    2},
        CommandCase{"PortNotANumber",
                    {"serve", "--port=http"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("--port には0～65535の整数を指定して下さい: http"),
                    2},
        CommandCase{"FilesFolderEmpty",
                    {"serve", "--files="},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("値がありません: --files"),
                    2},
        CommandCase{"ServeTakesNoOwn",
                    {"serve", "--own", "a"},
                    std::nullopt,
                    "",
                    Form::text,
                    usage_error("このコマンドにないオプションです: --own"),
                    2}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Undoing, CommandLine,
    testing::Values(
        CommandCase{"RemovesTheLastMatch",
                    {"undo", "--yes"},
                    LOG,
                    "取り消しました:\n" + line(6, "霊夢", "咲夜", true),
                    Form::text,
                    "",
                    0,
                    LOG.substr(0, LOG.size() - line(6, "霊夢", "咲夜", true).size())},
        CommandCase{"RefusesWithoutATerminalToAsk",
                    {"undo"},
                    LOG,
                    "",
                    Form::text,
                    "score.txt: 確認できないので取り消しません (確認なしで取り消すには --yes)\n",
                    1},
        CommandCase{"RefusesAnEmptyLog",
                    {"undo", "--yes"},
                    "",
                    "",
                    Form::text,
                    "score.txt: 試合の記録がありません\n",
                    1},
        CommandCase{"RefusesAMissingLogAndCreatesNone",
                    {"undo", "--yes"},
                    std::nullopt,
                    "",
                    Form::text,
                    "score.txt: 試合の記録がありません\n",
                    1},
        CommandCase{"RefusesAHandEditedLastLine",
                    {"undo", "--yes"},
                    LOG + "note\n",
                    "",
                    Form::text,
                    "score.txt: 最後の行はmatchupが記録した形ではないので取り消しません\n",
                    1},
        CommandCase{"RefusesBehindA1A",
                    {"undo", "--yes"},
                    LOG + "\x1a",
                    "",
                    Form::text,
                    "score.txt: 途中に0x1Aがあり、その先が読まれないので取り消しません\n",
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

// A log that is a folder can be neither read nor written: the path, the reason and the system's
// reason, status 1.
TEST(CommandLineFailure, NamesTheLogAndTheReason) {
  const Scratch dir;
  std::filesystem::create_directory(dir.path() / "logs");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"record", "a", "b", "win", "--log", "logs"},
        std::vector<std::string>{"report", "--log", "logs"},
        std::vector<std::string>{"export", "--log", "logs"}}) {
    const CommandResult run = run_command(dir, args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_TRUE(same_bytes(run.err, console("logs: 開けませんでした (Is a directory)\n")))
        << args[0];
  }
}

// One opponent met five times, won once: worst in every form that names them, and never best
// for want of another.
TEST(CommandLineStandings, ALosingMatchupIsWorstAndNeverBest) {
  const Scratch dir;
  dir.write_log(stored(line(1, "霊夢", "魔理沙", true) + line(2, "霊夢", "魔理沙", false) +
                       line(3, "霊夢", "魔理沙", false) + line(4, "霊夢", "魔理沙", false) +
                       line(5, "霊夢", "魔理沙", false)));
  const CommandResult text = run_command(dir, {"report", "--own", "a"});
  EXPECT_EQ(text.status, 0);
  const std::string text_out = text.out;
  EXPECT_NE(text_out.find(console("得意 (5試合以上で勝ち越し、下限の高い順): なし\n"
                                  "苦手 (5試合以上で負け越し、上限の低い順): 魔理沙\n")),
            std::string::npos)
      << text_out;
  const CommandResult json = run_command(dir, {"report", "--own", "a", "--format", "json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_NE(json.out.find(console_bytes("\"best\": [],\n  \"worst\": [\n    {\"opponent\": "
                                        "\"魔理沙\", \"wins\": 1, \"losses\": 4,")),
            std::string::npos)
      << json.out;
  const CommandResult page = run_command(dir, {"html", "--own", "a"});
  EXPECT_EQ(page.status, 0);
  EXPECT_NE(page.out.find("<span class=\"best\">得意: なし</span>　<span class=\"worst\">苦手: "
                          "魔理沙 20.00% (3.62–62.45%)</span>"),
            std::string::npos);
}

// The page goes to standard output as it is, or into the file named, and nowhere else; a file
// that cannot be written is named with the reason.
TEST(CommandLineHtml, WritesThePageToStandardOutputOrTheFile) {
  const Scratch dir;
  dir.write_log(stored(LOG));
  const CommandResult shown = run_command(dir, {"html", "--own", "a", "--last", "3"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.err, "");
  EXPECT_TRUE(shown.out.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(shown.out.find("<title>霊夢の勝敗・最新3試合 — score.txt</title>"), std::string::npos);
  EXPECT_NE(shown.out.find("自キャラ: 霊夢"), std::string::npos);
  // 霊夢's two wins over 咲夜 are all the window holds for 霊夢.
  EXPECT_NE(shown.out.find("最新3試合中 2試合"), std::string::npos);
  EXPECT_NE(shown.out.find("2-0  100.00% (34.23–100.00%)"), std::string::npos);

  const CommandResult written =
      run_command(dir, {"html", "--own", "a", "--last", "3", "-o", "page.html"});
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(written.err, "");
  // The file is the page as it is, whatever line ends the console adds to standard output.
  const std::string page = read_file(dir.path() / "page.html");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(same_bytes(shown.out, console_bytes(page)));
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(LOG)));
  // A name in Japanese, over a file that is there already.
  write_file(dir.path() / "相性.html", std::string(100000, 'x'));
  EXPECT_EQ(run_command(dir, {"html", "--own", "a", "--last", "3", "-o", "相性.html"}).status, 0);
  EXPECT_EQ(read_file(dir.path() / "相性.html"), page);

  const CommandResult nowhere = run_command(dir, {"html", "-o", "no/such/folder/page.html"});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.out, "");
  EXPECT_TRUE(
      same_bytes(nowhere.err, console("no/such/folder/page.html: ページを書き込めませんでした "
                                      "(No such file or directory)\n")));

  std::filesystem::create_directory(dir.path() / "logs");
  const CommandResult folder = run_command(dir, {"html", "--log", "logs", "-o", "other.html"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_TRUE(same_bytes(folder.err, console("logs: 開けませんでした (Is a directory)\n")));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "other.html"));
}

// The files in `dir` other than the log, by name.
std::vector<std::string> other_files(const Scratch& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename() != "score.txt") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

enum class LogName { itself, symbolic_link, hard_link };

CommandSetting output_into(const std::filesystem::path& file) {
  CommandSetting setting;
  setting.output = file;
  return setting;
}

struct OutputAtLogCase {
  const char* name;
  std::vector<std::string> args;
  std::string output;                    ///< the -o path as typed, which the message names
  LogName made = LogName::itself;        ///< a link to the log made at `output` first
  std::vector<std::string> files_after;  ///< besides the log
  const char* windows_only = nullptr;    ///< why the name is the log's only on Windows
  friend void PrintTo(const OutputAtLogCase& c, std::ostream* os) { *os << c.name; }
};

class OutputAtTheLog : public testing::TestWithParam<OutputAtLogCase> {};

// Any name for the log as the page's file is refused before anything is written: the log as it
// was, and no file made.
TEST_P(OutputAtTheLog, IsRefusedAndTheLogKept) {
  const OutputAtLogCase& c = GetParam();
  if (c.windows_only && native_build()) GTEST_SKIP() << c.windows_only;
  const Scratch dir;
  dir.write_log(stored(LOG));
  const std::filesystem::path link = dir.path() / c.output;
  if (c.made == LogName::symbolic_link) std::filesystem::create_symlink("score.txt", link);
  if (c.made == LogName::hard_link) std::filesystem::create_hard_link(dir.log_path(), link);
  const CommandResult run = run_command(dir, c.args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(
      same_bytes(run.err, console(c.output + ": 記録ファイルそのものなので出力先にできません\n")));
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(LOG)));
  EXPECT_EQ(other_files(dir), c.files_after);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, OutputAtTheLog,
    testing::Values(
        OutputAtLogCase{"SameName", {"html", "-o", "score.txt"}, "score.txt", LogName::itself, {}},
        OutputAtLogCase{"ThroughTheFolder",
                        {"html", "--output", "./score.txt"},
                        "./score.txt",
                        LogName::itself,
                        {}},
        OutputAtLogCase{"SymbolicLink",
                        {"html", "-o", "link.html"},
                        "link.html",
                        LogName::symbolic_link,
                        {"link.html"}},
        OutputAtLogCase{"HardLink",
                        {"html", "--output=linked.html"},
                        "linked.html",
                        LogName::hard_link,
                        {"linked.html"}},
        // Neither there yet: the page would become the log the next match is appended to.
        OutputAtLogCase{"MissingLog",
                        {"html", "--log", "new.txt", "-o", "./new.txt"},
                        "./new.txt",
                        LogName::itself,
                        {}},
        OutputAtLogCase{"OtherCase",
                        {"html", "-o", "SCORE.TXT"},
                        "SCORE.TXT",
                        LogName::itself,
                        {},
                        "only Windows takes names without regard to case"}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard output appended to the log: what a command shows would be read back as lines of the
// log, an echoed match as a second one. Refused before anything is stored.
TEST(OutputAtTheLog, StandardOutputIntoTheLogIsRefused) {
  if (!native_build()) {
    GTEST_SKIP() << "Wine gives a redirected standard output no file identity to compare";
  }
  const Scratch dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"record", "a", "b", "win"}, std::vector<std::string>{"report"},
        std::vector<std::string>{"export"}, std::vector<std::string>{"undo", "--yes"}}) {
    dir.write_log(stored(LOG));
    const CommandResult run = run_command_as(dir, args, output_into(dir.log_path()));
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_TRUE(same_bytes(
        run.err, console("score.txt: 標準出力が記録ファイルそのものなので出力しません\n")))
        << args[0];
    EXPECT_TRUE(same_bytes(dir.read_log(), stored(LOG))) << args[0];
  }
}

// A log other than the one the output goes to is not refused: standard output into a file
// beside it, a page beside it.
TEST(OutputAtTheLog, AFileBesideTheLogIsNotIt) {
  const Scratch dir;
  dir.write_log(stored(LOG));
  const CommandResult into_file =
      run_command_as(dir, {"export"}, output_into(dir.path() / "out.csv"));
  EXPECT_EQ(into_file.status, 0) << into_file.err;
  EXPECT_TRUE(same_bytes(read_file(dir.path() / "out.csv"), console_bytes(EXPORT_CSV)));
  const CommandResult page = run_command(dir, {"html", "--log", "score.txt", "-o", "score.html"});
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(other_files(dir), (std::vector<std::string>{"out.csv", "score.html"}));
}

enum class Sink { full_device, closed_pipe };

struct CutCase {
  const char* name;
  std::vector<std::string> args;
  Sink sink;
  int status;
  std::string err;
  std::optional<std::string> log_after = std::nullopt;  ///< none: as before
  friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
};

class CutOutput : public testing::TestWithParam<CutCase> {};

// Output that did not get out is a failure, said on standard error; but a match stored (or
// taken back) is done, and says only that its line could not be shown.
TEST_P(CutOutput, FailsUnlessTheLogChanged) {
  const CutCase& c = GetParam();
  const Scratch dir;
  dir.write_log(stored(LOG));
  CommandSetting setting;
  if (c.sink == Sink::full_device) setting.output = "/dev/full";
  setting.output_closed = c.sink == Sink::closed_pipe;
  const CommandResult run = run_command_as(dir, c.args, setting);
  EXPECT_EQ(run.status, c.status);
  EXPECT_TRUE(same_bytes(run.err, console(c.err)));
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(c.log_after.value_or(LOG))));
}

const std::string CUT = "標準出力に最後まで書き込めませんでした\n";
const std::string RECORDED_NOT_SHOWN =
    "score.txt: 記録しましたが、記録した行を表示できませんでした\n";
const std::string LOG_AND_A_LOSS = LOG + line(7, "咲夜", "美鈴", false);
const std::string LOG_UNDONE = LOG.substr(0, LOG.size() - line(6, "霊夢", "咲夜", true).size());

INSTANTIATE_TEST_SUITE_P(
    CommandLine, CutOutput,
    testing::Values(
        CutCase{"Report", {"report"}, Sink::full_device, 1, CUT},
        CutCase{"ReportCsv", {"report", "--format", "csv"}, Sink::full_device, 1, CUT},
        CutCase{"ReportJson", {"report", "--format=json"}, Sink::full_device, 1, CUT},
        CutCase{"Matrix", {"matrix"}, Sink::full_device, 1, CUT},
        CutCase{"MatrixJson", {"matrix", "--format", "json"}, Sink::closed_pipe, 1, CUT},
        CutCase{"ExportCsv", {"export"}, Sink::full_device, 1, CUT},
        CutCase{"ExportJson", {"export", "--format", "json"}, Sink::full_device, 1, CUT},
        CutCase{"ExportIntoAClosedPipe", {"export"}, Sink::closed_pipe, 1, CUT},
        CutCase{"Page", {"html"}, Sink::full_device, 1, CUT},
        CutCase{"Help", {"--help"}, Sink::full_device, 1, CUT},
        CutCase{"Version", {"--version"}, Sink::closed_pipe, 1, CUT},
        CutCase{"RecordStoredIsDone",
                {"record", "c", "k", "loss"},
                Sink::full_device,
                0,
                RECORDED_NOT_SHOWN,
                LOG_AND_A_LOSS},
        CutCase{"RecordIntoAClosedPipeIsDone",
                {"record", "c", "k", "loss"},
                Sink::closed_pipe,
                0,
                RECORDED_NOT_SHOWN,
                LOG_AND_A_LOSS},
        CutCase{"UndoneIsDone",
                {"undo", "--yes"},
                Sink::closed_pipe,
                0,
                "score.txt: 取り消しましたが、取り消した行を表示できませんでした\n",
                LOG_UNDONE},
        // Nothing is printed before the failure, so its message is all there is.
        CutCase{"FailedRecordSaysSo",
                {"record", "a", "b", "win", "--log", "."},
                Sink::closed_pipe,
                1,
                ".: 開けませんでした (Is a directory)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A page that cannot be written whole leaves the earlier one as it was, and no file beside it:
// the page goes into a new file that replaces the earlier one only once it is whole.
TEST(CommandLineHtml, APageCutShortLeavesTheEarlierPageWhole) {
  if (!native_build()) GTEST_SKIP() << "process limits apply only to a native build";
  const Scratch dir;
  dir.write_log(stored(LOG));
  const std::string earlier = "<!DOCTYPE html>\n<p>the page of yesterday</p>\n";
  write_file(dir.path() / "page.html", earlier);
  // Room for 4 KiB in any file: the log is read, the page is larger.
  CommandSetting small_files;
  small_files.limits.file_size = 4096;
  const CommandResult run = run_command_as(dir, {"html", "-o", "page.html"}, small_files);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(
      same_bytes(run.err, console("page.html: ページを書き込めませんでした (File too large)\n")));
  EXPECT_EQ(read_file(dir.path() / "page.html"), earlier);
  EXPECT_EQ(other_files(dir), std::vector<std::string>{"page.html"});
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(LOG)));

  // A device cannot be replaced, and is written in place.
  const CommandResult device = run_command(dir, {"html", "-o", "/dev/full"});
  EXPECT_EQ(device.status, 1);
  EXPECT_TRUE(same_bytes(
      device.err, console("/dev/full: ページを書き込めませんでした (No space left on device)\n")));
}

// Through a symbolic link the page replaces the file the link leads to; the link stays.
TEST(CommandLineHtml, APageThroughALinkReplacesWhatItLeadsTo) {
  if (!native_build()) GTEST_SKIP() << "the link is made for a native build";
  const Scratch dir;
  dir.write_log(stored(LOG));
  std::filesystem::create_directory(dir.path() / "site");
  write_file(dir.path() / "site" / "page.html", "earlier");
  std::filesystem::create_symlink("site/page.html", dir.path() / "page.html");
  const CommandResult run = run_command(dir, {"html", "-o", "page.html"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "page.html"));
  EXPECT_TRUE(read_file(dir.path() / "site" / "page.html").starts_with("<!DOCTYPE html>\n"));
}

// The time the facts file `facts` in `dir` keeps for line `n`.
std::string date_of(const Scratch& dir, const std::string& facts, int n) {
  for (const FactRecord& record : parse_facts(read_file(dir.path() / facts)).records) {
    if (record.line == n) return record.time;
  }
  return "none";
}

// A log named in Japanese opens for writing, again for the next match, and for reading: on
// Windows the name reaches the file calls whole, not through the ANSI code page; its dates go
// beside it under its own name.
TEST(CommandLineLog, OpensAPathNamedInJapanese) {
  const Scratch dir;
  const std::string name = "記録.txt";
  const std::string facts = "記録.meta.txt";
  const std::vector<std::string> record = {"record", "a", "c", "win", "--log", name};
  EXPECT_TRUE(same_bytes(run_command(dir, record).out, console(line(1, "霊夢", "咲夜", true))));
  EXPECT_TRUE(same_bytes(run_command(dir, record).out, console(line(2, "霊夢", "咲夜", true))));
  EXPECT_TRUE(same_bytes(read_file(dir.path() / name),
                         stored(line(1, "霊夢", "咲夜", true) + line(2, "霊夢", "咲夜", true))));
  const CommandResult exported = run_command(dir, {"export", "--log", name});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_TRUE(
      same_bytes(exported.out, console_bytes("\xEF\xBB\xBFnumber,own,opponent,outcome,date,rival\n"
                                             "1,霊夢,咲夜,win," +
                                             date_of(dir, facts, 1) + ",\n" + "2,霊夢,咲夜,win," +
                                             date_of(dir, facts, 2) + ",\n")));
  EXPECT_FALSE(std::filesystem::exists(dir.log_path()));
}

// `text` with CR LF line ends, in UTF-8 as an editor saves it.
std::string utf8_on_disk(std::string_view text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

const std::string UTF16_REFUSED =
    "score.txt: UTF-16で保存されているので読み書きしません "
    "(UTF-8かShift_JISで保存し直して下さい)\n";

struct EncodedLogCase {
  const char* name;
  std::vector<std::string> args;
  std::string log;  ///< score.txt before, byte for byte
  std::string out;  ///< in UTF-8
  Form form = Form::text;
  std::string err = "";
  int status = 0;
  std::optional<std::string> log_after = std::nullopt;  ///< none: as before
  friend void PrintTo(const EncodedLogCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLineEncodedLog : public testing::TestWithParam<EncodedLogCase> {};

// Logs an editor saved in another encoding: each line read in its own, the next match written
// in the log's, and a UTF-16 log refused by every command with nothing changed.
TEST_P(CommandLineEncodedLog, IsReadWrittenOrRefused) {
  const EncodedLogCase& c = GetParam();
  const Scratch dir;
  dir.write_log(c.log);
  const CommandResult run = run_command(dir, c.args);
  EXPECT_EQ(run.status, c.status);
  EXPECT_TRUE(same_bytes(run.out, c.form == Form::text ? console(c.out) : console_bytes(c.out)));
  EXPECT_TRUE(same_bytes(run.err, console(c.err)));
  EXPECT_TRUE(same_bytes(dir.read_log(), c.log_after.value_or(c.log)));
}

const std::string UTF8_LOG =
    utf8_on_disk(line(1, "霊夢", "紫", false) + line(2, "咲夜", "紫", true));
// 率 holds the Shift_JIS bytes of 紫; read as UTF-8 the line names no opponent of the roster.
const std::string HAND_TYPED = utf8_on_disk("4戦目 霊夢 vs ゲスト 勝 勝率\n");
const std::string UTF16_LE = std::string("\xff\xfe", 2) + std::string("1\0\r\0\n\0", 6);
const std::string UTF16_BE = std::string("\xfe\xff", 2) + std::string(
                                                              "\0"
                                                              "1\0\r\0\n",
                                                              6);

INSTANTIATE_TEST_SUITE_P(
    Logs, CommandLineEncodedLog,
    testing::Values(
        EncodedLogCase{"Utf8LineWithShiftJisBytesIsNoMatch",
                       {"export"},
                       UTF8_LOG + HAND_TYPED,
                       "\xEF\xBB\xBFnumber,own,opponent,outcome,date,rival\n1,霊夢,紫,loss,,\n"
                       "2,咲夜,紫,win,,\n",
                       Form::bytes},
        EncodedLogCase{"RecordAfterAUtf8Note",
                       {"record", "k", "i", "win"},
                       UTF8_LOG + utf8_on_disk("勝率アップ\n"),
                       line(4, "美鈴", "紫", true),
                       Form::text,
                       "",
                       0,
                       UTF8_LOG + utf8_on_disk("勝率アップ\n" + line(4, "美鈴", "紫", true))},
        EncodedLogCase{"RecordIntoAByteOrderMarkAlone",
                       {"record", "a", "b", "win"},
                       "\xEF\xBB\xBF",
                       line(1, "霊夢", "魔理沙", true),
                       Form::text,
                       "",
                       0,
                       "\xEF\xBB\xBF" + utf8_on_disk(line(1, "霊夢", "魔理沙", true))},
        EncodedLogCase{"ReportOfUtf16", {"report"}, UTF16_LE, "", Form::text, UTF16_REFUSED, 1},
        EncodedLogCase{"MatrixOfUtf16", {"matrix"}, UTF16_BE, "", Form::text, UTF16_REFUSED, 1},
        EncodedLogCase{"ExportOfUtf16", {"export"}, UTF16_LE, "", Form::text, UTF16_REFUSED, 1},
        EncodedLogCase{"PageOfUtf16", {"html"}, UTF16_BE, "", Form::text, UTF16_REFUSED, 1},
        EncodedLogCase{"RecordIntoUtf16",
                       {"record", "a", "b", "win"},
                       UTF16_LE,
                       "",
                       Form::text,
                       UTF16_REFUSED,
                       1},
        EncodedLogCase{
            "UndoInUtf16", {"undo", "--yes"}, UTF16_BE, "", Form::text, UTF16_REFUSED, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A log of several MB, which the export reads in chunks on several threads on a machine with
// more than one core (the Windows build under Wine too): every match once, in log order,
// numbered by its place, the lines written by hand among them left out.
TEST(CommandLineExport, OfALargeLogIsEveryMatchInLogOrder) {
  constexpr int LINES = 132000;
  std::string log;
  std::string expected = "\xEF\xBB\xBFnumber,own,opponent,outcome,date,rival\n";
  for (int i = 1; i <= LINES; ++i) {
    if (i % 997 == 0) {
      log += "note\n";
      continue;
    }
    const std::string_view own = NAMES[static_cast<std::size_t>(i / 7 % 11)];
    const std::string_view opponent = NAMES[static_cast<std::size_t>(i % 11)];
    const bool won = i / 3 % 2 == 0;
    log += line(i, own, opponent, won);
    expected += std::to_string(i) + "," + std::string(own) + "," + std::string(opponent) +
                (won ? ",win,,\n" : ",loss,,\n");
  }
  const Scratch dir;
  dir.write_log(stored(log));
  const CommandResult run = run_command(dir, {"export"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(same_bytes(run.out, console_bytes(expected)));
}

// Into a pipe the matrix has no colour; a cell where the two never met is blank.
TEST(CommandLineMatrix, ShowsWinsLossesAndRatesWithTotals) {
  const Scratch dir;
  dir.write_log(stored(line(1, "霊夢", "魔理沙", true) + line(2, "霊夢", "魔理沙", false) +
                       line(3, "霊夢", "魔理沙", true) + line(4, "美鈴", "霊夢", false)));
  const CommandResult run = run_command(dir, {"matrix"});
  EXPECT_EQ(run.status, 0);
  const std::string blank(11, ' ');
  std::string blank_row;
  for (int i = 0; i < 12; ++i) blank_row += blank;
  auto rows = [&](const std::string& name, const std::string& top, const std::string& bottom) {
    return name + top + "\n" + std::string(10, ' ') + bottom + "\n";
  };
  std::string expected =
      "対象 全試合中 4試合\n"
      "使用＼相手       霊夢     魔理沙       咲夜     アリス パチュリー       妖夢   レミリア"
      "     幽々子         紫       萃香       美鈴       合計\n";
  expected += rows("霊夢      ",
                   blank + "        2-1" + blank + blank + blank + blank + blank + blank + blank +
                       blank + blank + "        2-1",
                   blank + "     66.67%" + blank + blank + blank + blank + blank + blank + blank +
                       blank + blank + "     66.67%");
  for (const char* name : {"魔理沙    ", "咲夜      ", "アリス    ", "パチュリー", "妖夢      ",
                           "レミリア  ", "幽々子    ", "紫        ", "萃香      "}) {
    expected += rows(name, blank_row, blank_row);
  }
  expected += rows("美鈴      ", "        0-1" + blank_row.substr(22) + "        0-1",
                   "      0.00%" + blank_row.substr(22) + "      0.00%");
  expected += rows("合計      ", "        0-1        2-1" + blank_row.substr(33) + "        2-2",
                   "      0.00%     66.67%" + blank_row.substr(33) + "     50.00%");
  EXPECT_TRUE(same_bytes(run.out, console(expected)));
}

// The lines of `text` without CR, each without its line end.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

struct Count {
  int wins = 0;
  int losses = 0;
  int matches() const { return wins + losses; }
};

struct RangeCase {
  std::vector<std::string> options;
  int from;           ///< the first line counted
  int to;             ///< the last line counted
  std::string words;  ///< what the window line calls it
};

// A log of 400 lines, notes among them, read by ranges: every form gives the figures of a plain
// tally of the slice the range names (the latest N of it counted back from its end), and names
// the range. Under Wine too, where the Windows build reads the same log.
TEST(CommandLineRange, EveryFormHasTheFiguresOfThePlainSlice) {
  struct Match {
    int own, opponent;
    bool won;
  };
  std::vector<std::optional<Match>> by_line(1);  // by line number, from 1
  std::mt19937 random(20);
  std::string log;
  for (int n = 1; n <= 400; ++n) {
    if (random() % 13 == 0) {
      log += "note\n";
      by_line.push_back(std::nullopt);
      continue;
    }
    const Match m{static_cast<int>(random() % 4), static_cast<int>(random() % 11),
                  random() % 3 != 0};
    log += line(n, NAMES[static_cast<std::size_t>(m.own)],
                NAMES[static_cast<std::size_t>(m.opponent)], m.won);
    by_line.push_back(m);
  }
  const Scratch dir;
  dir.write_log(stored(log));
  for (const RangeCase& c :
       {RangeCase{{"--from", "50", "--to", "300"}, 50, 300, "50～300行目"},
        RangeCase{{"--from=333"}, 333, 400, "333行目以降"},
        RangeCase{{"--to", "77", "--last", "30"}, 48, 77, "77行目までの最新30試合"},
        RangeCase{{"--from", "10", "--to", "200", "--last", "5000"},
                  10,
                  200,
                  "10～200行目の最新5000試合"},
        RangeCase{{"--from", "390", "--to", "9999999"}, 390, 400, "390～9999999行目"}}) {
    SCOPED_TRACE(c.words);
    // The plain tally: as c (own 2) against each opponent, and own × opponent.
    std::array<std::array<Count, 11>, 11> cells{};
    std::vector<int> numbers;
    for (int n = c.from; n <= c.to; ++n) {
      if (!by_line[static_cast<std::size_t>(n)]) continue;
      const Match& m = *by_line[static_cast<std::size_t>(n)];
      Count& t = cells[static_cast<std::size_t>(m.own)][static_cast<std::size_t>(m.opponent)];
      ++(m.won ? t.wins : t.losses);
      numbers.push_back(n);
    }
    Count c_total;
    for (const Count& t : cells[2]) c_total = {c_total.wins + t.wins, c_total.losses + t.losses};
    auto run = [&](std::vector<std::string> args) {
      args.insert(args.end(), c.options.begin(), c.options.end());
      CommandResult result = run_command(dir, args);
      EXPECT_EQ(result.status, 0) << result.err;
      return result;
    };

    const std::vector<std::string> csv =
        text_lines(run({"report", "--own", "c", "--format", "csv"}).out);
    ASSERT_EQ(csv.size(), 12u);
    for (std::size_t o = 0; o < 11; ++o) {
      const Count& t = cells[2][o];
      EXPECT_TRUE(csv[o + 1].starts_with(std::string(NAMES[o]) + "," + std::to_string(t.wins) +
                                         "," + std::to_string(t.losses) + ","))
          << csv[o + 1];
    }
    const std::string json = run({"report", "--own", "c", "--format", "json"}).out;
    EXPECT_NE(json.find("\"from\": " +
                        (c.options[0].starts_with("--from") ? std::to_string(c.from) : "null")),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"counted\": " + std::to_string(c_total.matches())), std::string::npos);
    EXPECT_NE(json.find("\"total\": {\"wins\": " + std::to_string(c_total.wins) +
                        ", \"losses\": " + std::to_string(c_total.losses)),
              std::string::npos);
    const std::string text = run({"report", "--own", "c"}).out;
    EXPECT_NE(text.find(console("対象 " + c.words + "中 " + std::to_string(c_total.matches()) +
                                "試合\n")),
              std::string::npos)
        << readable(text);

    const std::vector<std::string> matrix = text_lines(run({"matrix", "--format", "csv"}).out);
    ASSERT_EQ(matrix.size(), 1 + 121u);
    for (std::size_t own = 0; own < 11; ++own) {
      for (std::size_t o = 0; o < 11; ++o) {
        const Count& t = cells[own][o];
        EXPECT_TRUE(matrix[1 + own * 11 + o].starts_with(
            std::string(NAMES[own]) + "," + std::string(NAMES[o]) + "," + std::to_string(t.wins) +
            "," + std::to_string(t.losses) + ","))
            << matrix[1 + own * 11 + o];
      }
    }
    EXPECT_NE(run({"matrix", "--format", "json"})
                  .out.find("\"counted\": " + std::to_string(numbers.size())),
              std::string::npos);
    EXPECT_TRUE(run({"matrix"})
                    .out.starts_with(console("対象 " + c.words + "中 " +
                                             std::to_string(numbers.size()) + "試合\n")));
    EXPECT_NE(run({"html", "--own", "c"})
                  .out.find("<span class=\"counted\">" + c.words + "中 " +
                            std::to_string(c_total.matches()) + "試合</span>"),
              std::string::npos);
    if (std::find(c.options.begin(), c.options.end(), "--last") != c.options.end()) continue;
    // The export reads ranges alone, and numbers each match by its line.
    const std::vector<std::string> exported = text_lines(run({"export"}).out);
    ASSERT_EQ(exported.size(), 1 + numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      EXPECT_TRUE(exported[1 + i].starts_with(std::to_string(numbers[i]) + ",")) << exported[1 + i];
    }
    const std::string exported_json = run({"export", "--format", "json"}).out;
    EXPECT_EQ(static_cast<std::size_t>(std::count(exported_json.begin(), exported_json.end(), '{')),
              numbers.size());
  }
}

constexpr const char* NATIVE_TERMINAL =
    "the test's terminal is a POSIX pseudo-terminal, which the Windows build does not take for a "
    "console";

// On a terminal the matrix is coloured, unless NO_COLOR holds something: set but empty, it
// leaves the colour on.
TEST(CommandLineOnATerminal, ColoursTheMatrixUnlessNoColorHoldsSomething) {
  if (!native_build()) GTEST_SKIP() << NATIVE_TERMINAL;
  const Scratch dir;
  dir.write_log(stored(LOG));
  struct Case {
    Environment environment;
    bool coloured;
  };
  for (const Case& c : {Case{{"LC_ALL=C.UTF-8"}, true}, Case{{"LC_ALL=C.UTF-8", "NO_COLOR="}, true},
                        Case{{"LC_ALL=C.UTF-8", "NO_COLOR=1"}, false}}) {
    SCOPED_TRACE(c.environment.back());
    const CommandResult run = run_on_terminal(dir, {"matrix"}, "", c.environment);
    EXPECT_EQ(run.status, 0) << readable(run.err);
    EXPECT_NE(run.out.find("50.00%"), std::string::npos) << readable(run.out);
    EXPECT_EQ(run.out.find("\x1b[") != std::string::npos, c.coloured) << readable(run.out);
  }
}

// Undo shows the last match and asks; only "y" removes it, "n" and a bare Enter keep it.
TEST(CommandLineOnATerminal, UndoRemovesTheLastMatchOnlyOnYes) {
  if (!native_build()) GTEST_SKIP() << NATIVE_TERMINAL;
  const Scratch dir;
  const std::string last = line(6, "霊夢", "咲夜", true);
  const std::string asked = last + "この試合を取り消しますか? (y/N) ";
  struct Case {
    const char* typed;
    bool removed;
  };
  for (const Case& c : {Case{"n\n", false}, Case{"\n", false}, Case{"y\n", true}}) {
    SCOPED_TRACE(testing::Message() << "typed " << readable(c.typed));
    dir.write_log(stored(LOG));
    const CommandResult run = run_on_terminal(dir, {"undo"}, c.typed, shift_jis_locale());
    EXPECT_EQ(run.status, c.removed ? 0 : 1);
    EXPECT_TRUE(same_bytes(run.out, console(asked + (c.removed ? "取り消しました:\n" + last
                                                               : "取り消しませんでした\n"))));
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(same_bytes(dir.read_log(),
                           stored(c.removed ? LOG.substr(0, LOG.size() - last.size()) : LOG)));
  }
}

// The log as lines without their CR LF; false when it does not end in a whole line or a line
// holds a stray CR.
bool stored_lines(std::string_view log, std::vector<std::string>& lines) {
  lines.clear();
  while (!log.empty()) {
    const std::size_t end = log.find("\r\n");
    if (end == std::string_view::npos) return false;
    const std::string_view text = log.substr(0, end);
    if (text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos) {
      return false;
    }
    lines.emplace_back(text);
    log.remove_prefix(end + 2);
  }
  return true;
}

// Undo and record at once, many times over. Each round records a pair met in no other line, so
// the line undo printed tells which of the two it removed: the last line before the round, which
// the new match then follows, or the new match itself, which leaves the log as it was. Refused,
// it leaves every line and the new match after them. Either way the log stays whole lines, each
// numbered by its place.
TEST(CommandLineUndo, NeverRemovesALineItDidNotShowWhileOthersRecord) {
  const Scratch dir;
  std::string log;
  for (int i = 1; i <= 20; ++i) log += line(i, "霊夢", "魔理沙", true);
  dir.write_log(stored(log));
  const std::string undone_head = console("取り消しました:\n");
  int removed_last = 0;
  int removed_new = 0;
  int refused = 0;
  for (int round = 0; round < 15; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> before;
    ASSERT_TRUE(stored_lines(dir.read_log(), before));
    const int own = 2 + round / 11;
    const int opponent = round % 11;
    CommandResult undone;
    CommandResult added;
    // The record starts a little later each round, from together to well after, so that it
    // lands before the undo looks, between its look and its removal, and after it.
    const auto delay = std::chrono::microseconds(round * 150);
    std::thread undo([&] { undone = run_command(dir, {"undo", "--yes"}); });
    std::thread record([&] {
      std::this_thread::sleep_for(delay);
      added = run_command(dir, {"record", std::string(1, static_cast<char>('a' + own)),
                                std::string(1, static_cast<char>('a' + opponent)), "loss"});
    });
    undo.join();
    record.join();
    ASSERT_EQ(added.status, 0) << added.err;
    std::vector<std::string> after;
    ASSERT_TRUE(stored_lines(dir.read_log(), after)) << "not whole lines";
    for (std::size_t i = 0; i < after.size(); ++i) {
      ASSERT_TRUE(after[i].starts_with(sjis(numbered(static_cast<int>(i + 1)))))
          << "line " << i + 1 << " is numbered " << readable(after[i]);
    }
    // The new match, as the log holds it, numbered after the lines it found.
    auto recorded = [&](std::size_t lines_found) {
      const std::string text =
          line(static_cast<int>(lines_found + 1), NAMES[own], NAMES[opponent], false);
      EXPECT_TRUE(same_bytes(added.out, console(text)));
      return sjis(text.substr(0, text.size() - 1));
    };
    std::vector<std::string> expected = before;
    if (undone.status != 0) {
      EXPECT_TRUE(same_bytes(undone.err,
                             console("score.txt: 確認の間に記録が変わったので取り消しません\n")));
      expected.push_back(recorded(before.size()));
      ++refused;
    } else {
      ASSERT_TRUE(undone.out.starts_with(undone_head)) << readable(undone.out);
      const std::string shown = undone.out.substr(undone_head.size());
      if (shown == console_bytes(before.back() + "\n")) {
        expected.pop_back();
        expected.push_back(recorded(before.size() - 1));
        ++removed_last;
      } else {
        // Not the last line before the round, so it must be the new match, gone again.
        EXPECT_TRUE(same_bytes(shown, console_bytes(recorded(before.size()) + "\n")));
        ++removed_new;
      }
    }
    ASSERT_EQ(after, expected);
  }
  std::cout << "undo removed the last line " << removed_last << " times, the new match "
            << removed_new << " times, and refused " << refused << " times\n";
}

struct FailingCallCase {
  const char* name;
  std::vector<std::string> args;
  std::string inject;  ///< strace's -e inject= for the call that fails
  std::string out;
  std::string err;
  int status;
  std::string log_after;
  /// When not empty: a page.html there before, which the command must leave as it was.
  std::string page_kept = {};
  friend void PrintTo(const FailingCallCase& c, std::ostream* os) { *os << c.name; }
};

// The last match of LOG, its removal and the log without it.
const std::string LAST = line(6, "霊夢", "咲夜", true);
const std::string UNDONE = "取り消しました:\n" + LAST;
const std::string WITHOUT_LAST = LOG.substr(0, LOG.size() - LAST.size());

class FailingCall : public testing::TestWithParam<FailingCallCase> {};

// A call on the log fails (its error injected by strace, into the program as
// it ships): the command says what failed and leaves the log as it was, or, for a call cut short
// by a signal, tries again and succeeds. After a failed undo, the next one, on a disk that works,
// removes that same match and not the one before it.
TEST_P(FailingCall, SaysWhatFailedOrTriesAgain) {
  const FailingCallCase& c = GetParam();
  if (!native_build()) GTEST_SKIP() << "strace injects errors into a native build only";
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    SKIP_OR_FAIL_IN_CI("strace is not installed (strace)");
  }
  const Scratch dir;
  dir.write_log(stored(LOG));
  if (!c.page_kept.empty()) write_file(dir.path() / "page.html", c.page_kept);
  const std::string strace = "strace -qq -o /dev/null -e inject=" + c.inject + " " MATCHUP_EXE;
  Environment environment = shift_jis_locale();
  environment.push_back("MATCHUP_COMMAND=" + strace);
#ifdef MATCHUP_SANITIZED
  // The leak checker cannot work in a traced process; the rest of the sanitizers can.
  const char* options = std::getenv("ASAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=") + (options ? options : "") +
                        ":detect_leaks=0");
#endif
  const CommandResult run = run_command(dir, c.args, "", environment);
  EXPECT_EQ(run.status, c.status);
  EXPECT_TRUE(same_bytes(run.out, console(c.out)));
  EXPECT_TRUE(same_bytes(run.err, console(c.err)));
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(c.log_after)));
  if (!c.page_kept.empty()) {
    EXPECT_EQ(read_file(dir.path() / "page.html"), c.page_kept);
    EXPECT_EQ(other_files(dir), std::vector<std::string>{"page.html"});
  }
  if (c.status == 0) return;
  const CommandResult again = run_command(dir, {"undo", "--yes"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(same_bytes(again.out, console(UNDONE)));
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(WITHOUT_LAST)));
}

// Undo's words, with the system's reason behind them.
std::string not_durable(std::string_view reason) {
  return "score.txt: 書き込みを確定できなかったので取り消せませんでした (試合はそのままです) (" +
         std::string(reason) + ")\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingCall,
    testing::Values(
        FailingCallCase{"UndoWhoseSyncFailsWithEio",
                        {"undo", "--yes"},
                        "fsync:error=EIO",
                        "",
                        not_durable("Input/output error"),
                        1,
                        LOG},
        FailingCallCase{"UndoWhoseSyncFailsWithEnospc",
                        {"undo", "--yes"},
                        "fsync:error=ENOSPC",
                        "",
                        not_durable("No space left on device"),
                        1,
                        LOG},
        FailingCallCase{"UndoWhoseCutFails",
                        {"undo", "--yes"},
                        "ftruncate:error=EIO",
                        "",
                        "score.txt: 最後の行を消せなかったので取り消せませんでした "
                        "(Input/output error)\n",
                        1,
                        LOG},
        // The match is numbered and shown to have failed, and the log keeps what it had.
        FailingCallCase{"RecordWhoseSyncFails",
                        {"record", "k", "e", "loss"},
                        "fsync:error=EIO",
                        "",
                        "score.txt: 記録できませんでした (Input/output error)\n",
                        1,
                        LOG},
        FailingCallCase{"UndoWhoseSyncIsInterrupted",
                        {"undo", "--yes"},
                        "fsync:error=EINTR:when=1",
                        UNDONE,
                        "",
                        0,
                        WITHOUT_LAST},
        FailingCallCase{"UndoWhoseCutIsInterrupted",
                        {"undo", "--yes"},
                        "ftruncate:error=EINTR:when=1",
                        UNDONE,
                        "",
                        0,
                        WITHOUT_LAST},
        FailingCallCase{"RecordWhoseSyncIsInterrupted",
                        {"record", "k", "e", "loss"},
                        "fsync:error=EINTR:when=1",
                        line(7, "美鈴", "パチュリー", false),
                        "",
                        0,
                        LOG + line(7, "美鈴", "パチュリー", false)},
        // The match is stored all the same, so the command did what it was asked.
        FailingCallCase{"RecordWhoseDateCannotBeWritten",
                        {"record", "k", "e", "loss"},
                        "write:error=ENOSPC:when=2",
                        line(7, "美鈴", "パチュリー", false),
                        "score.meta.txt: 試合は記録しましたが、日付は保存できませんでした "
                        "(No space left on device)\n",
                        0,
                        LOG + line(7, "美鈴", "パチュリー", false)},
        // The page is on the disk before it takes the earlier one's place, or it does not.
        FailingCallCase{"PageWhoseSyncFails",
                        {"html", "-o", "page.html"},
                        "fsync:error=EIO",
                        "",
                        "page.html: ページを書き込めませんでした (Input/output error)\n",
                        1,
                        LOG,
                        "<!DOCTYPE html>\n<p>the page of yesterday</p>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Killed between the match and its date: the match is kept undated, check says so, and the next
// match is dated cleanly; --fix then drops what dates no line and keeps the rest.
TEST(CommandLineFacts, AMatchKilledBeforeItsDateIsUndated) {
  if (!native_build()) GTEST_SKIP() << "strace kills a native build only";
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    SKIP_OR_FAIL_IN_CI("strace is not installed (strace)");
  }
  const Scratch dir;
  ASSERT_EQ(run_command(dir, {"record", "a", "b", "win"}).status, 0);
  Environment environment = shift_jis_locale();
  environment.push_back(
      "MATCHUP_COMMAND=strace -qq -o /dev/null -e inject=write:signal=SIGKILL:when=2 " MATCHUP_EXE);
#ifdef MATCHUP_SANITIZED
  const char* options = std::getenv("ASAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=") + (options ? options : "") +
                        ":detect_leaks=0");
#endif
  const CommandResult killed = run_command(dir, {"record", "a", "c", "loss"}, "", environment);
  EXPECT_NE(killed.status, 0);
  EXPECT_TRUE(same_bytes(dir.read_log(),
                         stored(line(1, "霊夢", "魔理沙", true) + line(2, "霊夢", "咲夜", false))))
      << dir.read_log();
  const CommandResult checked = run_command(dir, {"check"});
  EXPECT_EQ(checked.status, 0);
  EXPECT_TRUE(
      same_bytes(checked.out, console("日付のある行: 1 (全2行)\nどの行にも合わない日付: 0\n")));
  const CommandResult next = run_command(dir, {"record", "a", "d", "win"});
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(next.err, "");
  // A line by hand at the top moves every line down; the dates follow their lines.
  dir.write_log("by hand\r\n" + dir.read_log());
  EXPECT_TRUE(same_bytes(run_command(dir, {"check"}).out,
                         console("日付のある行: 2 (全4行)\nどの行にも合わない日付: 0\n")));
  const std::string facts = read_file(dir.path() / "score.meta.txt");
  EXPECT_TRUE(facts.starts_with("# matchup facts 1\n1\t")) << facts;
  EXPECT_NE(facts.find("\n3\t"), std::string::npos) << facts;
  const CommandResult fixed = run_command(dir, {"check", "--fix"});
  EXPECT_EQ(fixed.status, 0);
  EXPECT_TRUE(same_bytes(fixed.out, console("日付のある行: 2 (全4行)\nどの行にも合わない日付: 0\n"
                                            "日付を行に合わせて書き直しました\n")));
  const std::string after = read_file(dir.path() / "score.meta.txt");
  EXPECT_TRUE(after.starts_with("# matchup facts 1\n2\t")) << after;
  EXPECT_NE(after.find("\n4\t"), std::string::npos) << after;
  // The line deleted by hand leaves its date matching no line, until --fix drops it.
  std::string log = dir.read_log();
  dir.write_log(log.substr(0, log.rfind('\n', log.size() - 2) + 1));
  EXPECT_TRUE(same_bytes(run_command(dir, {"check", "--fix"}).out,
                         console("日付のある行: 1 (全3行)\nどの行にも合わない日付: 1\n"
                                 "日付を行に合わせて書き直しました\n")));
  EXPECT_TRUE(same_bytes(run_command(dir, {"check"}).out,
                         console("日付のある行: 1 (全3行)\nどの行にも合わない日付: 0\n")));
}

// The date is the local time with the zone's own offset, across a change of daylight saving time;
// the clock is set for the run by libfaketime, frozen at a local time of the zone.
TEST(CommandLineFacts, DatesAMatchInTheSystemsZone) {
  struct Case {
    const char* zone;
    const char* clock;
    const char* date;
  };
  for (const Case& c :
       {Case{"Asia/Tokyo", "2026-12-25 16:45:03", "2026-12-25T16:45:03+09:00"},
        Case{"America/New_York", "2026-03-08 01:59:59", "2026-03-08T01:59:59-05:00"},
        Case{"America/New_York", "2026-03-08 03:00:00", "2026-03-08T03:00:00-04:00"}}) {
    const Scratch dir;
    Environment environment;
    ENVIRONMENT_AT_CLOCK_OR_SKIP(environment, c.zone, c.clock);
    const CommandResult run = run_command(dir, {"record", "a", "b", "win"}, "", environment);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(same_bytes(dir.read_log(), stored(line(1, "霊夢", "魔理沙", true))));
    const std::string record = stored(line(1, "霊夢", "魔理沙", true));
    char print[9];
    std::snprintf(print, sizeof print, "%08x",
                  line_fingerprint(std::string_view(record).substr(0, record.size() - 2)));
    EXPECT_EQ(read_file(dir.path() / "score.meta.txt"),
              std::string("# matchup facts 1\n1\t") + print + "\t" + c.date + "\n")
        << c.zone << " " << c.clock;
  }
}

}  // namespace
