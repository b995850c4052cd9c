// The command line's choices by the facts beside the log: each command line with what it prints,
// its exit status and the log it leaves, over a log whose facts file the test writes itself.
// The matches are dated at noon UTC and a little after, so that their local day is the same in
// every zone within eleven hours of UTC, the Windows build's under Wine too; the zone and the
// clock matter only to --today and --week, set for the run by libfaketime in a native build.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "log/facts.h"
#include "session.h"
#include "texts.h"

namespace {

// A log line as record_match writes it, given in UTF-8.
std::string line(int number, std::string_view own, std::string_view opponent, bool won) {
  std::string number_text = std::to_string(number);
  std::string out(number_text.size() < 5 ? 5 - number_text.size() : 0, ' ');
  out += number_text + "戦目 ";
  out += std::string(10 - sjis(own).size(), ' ') + std::string(own) + " vs ";
  out += std::string(opponent) + std::string(11 - sjis(opponent).size(), ' ');
  out += won ? " 勝\n" : " 負\n";
  return out;
}

struct Match {
  const char* own;
  const char* opponent;
  bool won;
  const char* time;  ///< as the facts file keeps it; none for an undated line
  const char* rival;
};

// Eight matches: the third undated, a session mark between the sixth and the seventh, and the
// eighth hours after the seventh. Sessions at the usual gap of three hours: 1-2, 4-5, 6, 7, 8.
const Match MATCHES[] = {
    {"霊夢", "魔理沙", true, "2026-12-20T12:00:00+00:00", nullptr},
    {"霊夢", "咲夜", false, "2026-12-20T12:30:00+00:00", "たろう"},
    {"霊夢", "魔理沙", true, nullptr, nullptr},
    {"魔理沙", "咲夜", true, "2026-12-22T12:00:00+00:00", "たろう"},
    {"霊夢", "咲夜", false, "2026-12-22T12:10:00+00:00", nullptr},
    {"霊夢", "魔理沙", true, "2026-12-24T12:00:00+00:00", "はなこ"},
    {"魔理沙", "霊夢", false, "2026-12-24T12:05:00+00:00", "たろう"},
    {"霊夢", "魔理沙", true, "2026-12-24T18:00:00+00:00", nullptr},
};
constexpr const char* MARK = "session\t2026-12-24T12:02:00+00:00\n";

std::string the_log() {
  std::string log;
  for (int n = 1; n <= 8; ++n) {
    const Match& m = MATCHES[n - 1];
    log += line(n, m.own, m.opponent, m.won);
  }
  return log;
}

std::string the_facts() {
  std::string facts(FACTS_HEADER);
  for (int n = 1; n <= 8; ++n) {
    const Match& m = MATCHES[n - 1];
    if (!m.time) continue;
    const std::string stored_line = stored(line(n, m.own, m.opponent, m.won));
    const std::string_view bytes = std::string_view(stored_line).substr(0, stored_line.size() - 2);
    facts += format_fact({n, line_fingerprint(bytes), m.time,
                          m.rival ? std::string("vs=") + m.rival : std::string()});
    if (n == 6) facts += MARK;
  }
  return facts;
}

// The export's record of match n, as it has its date and rival.
std::string csv_row(int n) {
  const Match& m = MATCHES[n - 1];
  return std::to_string(n) + "," + m.own + "," + m.opponent + (m.won ? ",win," : ",loss,") +
         (m.time ? m.time : "") + "," + (m.rival ? m.rival : "") + "\n";
}

std::string csv_of(std::initializer_list<int> lines) {
  std::string out = "\xEF\xBB\xBFnumber,own,opponent,outcome,date,rival\n";
  for (const int n : lines) out += csv_row(n);
  return out;
}

const std::string SEE_HELP = "matchup --help を参照してください\n";
std::string usage_error(const std::string& what) { return what + "\n" + SEE_HELP; }

struct DatesCase {
  const char* name;
  std::vector<std::string> args;
  std::string out;  ///< all of it, or with `first_lines`, its first lines
  bool text = false;
  std::string err = "";
  int status = 0;
  std::size_t first_lines = 0;  ///< 0: the whole output
  friend void PrintTo(const DatesCase& c, std::ostream* os) { *os << c.name; }
};

// The first `count` lines of `text`.
std::string first_lines(const std::string& text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < count && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return text.substr(0, at == std::string::npos ? text.size() : at);
}

class CommandLineDates : public testing::TestWithParam<DatesCase> {};

TEST_P(CommandLineDates, ChooseTheLinesAndNameWhatWasChosen) {
  const DatesCase& c = GetParam();
  const Scratch dir;
  dir.write_log(stored(the_log()));
  write_file(dir.path() / "score.meta.txt", the_facts());
  const CommandResult run = run_command(dir, c.args);
  EXPECT_EQ(run.status, c.status);
  const std::string out = c.first_lines ? first_lines(run.out, c.first_lines) : run.out;
  EXPECT_TRUE(same_bytes(out, c.text ? console(c.out) : console_bytes(c.out)));
  EXPECT_TRUE(same_bytes(run.err, console(c.err)));
  // Reading leaves both files as they were.
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(the_log())));
  EXPECT_EQ(read_file(dir.path() / "score.meta.txt"), the_facts());
}

INSTANTIATE_TEST_SUITE_P(
    Choosing, CommandLineDates,
    testing::Values(
        DatesCase{"ExportHasEveryDateAndRival", {"export"}, csv_of({1, 2, 3, 4, 5, 6, 7, 8})},
        DatesCase{"SinceADay", {"export", "--since", "2026-12-22"}, csv_of({4, 5, 6, 7, 8})},
        DatesCase{"UntilADay", {"export", "--until", "2026-12-22"}, csv_of({1, 2, 4, 5})},
        DatesCase{
            "OneDay", {"export", "--since", "2026-12-22", "--until", "2026-12-22"}, csv_of({4, 5})},
        DatesCase{"ADayWithNoMatch", {"export", "--since", "2026-12-25"}, csv_of({})},
        DatesCase{"ARival", {"export", "--rival", "たろう"}, csv_of({2, 4, 7})},
        DatesCase{"ARivalAndDays",
                  {"export", "--rival", "たろう", "--until", "2026-12-22"},
                  csv_of({2, 4})},
        DatesCase{"TheLatestSession", {"export", "--session"}, csv_of({8})},
        DatesCase{"TheSecondSessionFromTheLast", {"export", "--session", "2"}, csv_of({7})},
        // The mark splits the sixth from the seventh whatever the gap.
        DatesCase{"AWiderGap", {"export", "--session", "--gap", "8h"}, csv_of({7, 8})},
        DatesCase{"AWiderGapStill", {"export", "--session=4", "--gap", "2h"}, csv_of({4, 5})},
        DatesCase{"NoSuchSession", {"export", "--session", "6"}, csv_of({})},
        DatesCase{"WithinARange",
                  {"export", "--from", "2", "--to", "6", "--since", "2026-12-20"},
                  csv_of({2, 4, 5, 6})},
        DatesCase{"JsonToo",
                  {"export", "--format", "json", "--rival", "はなこ"},
                  "[\n  {\"number\": 6, \"own\": \"霊夢\", \"opponent\": \"魔理沙\", \"outcome\": "
                  "\"win\", \"date\": \"2026-12-24T12:00:00+00:00\", \"rival\": \"はなこ\"}\n]\n"},
        DatesCase{
            "TheReportNamesTheDaysAndTheUndated",
            {"report", "--until", "2026-12-22"},
            "使用キャラ 全キャラ\n対象 2026-12-22までの全試合中 4試合 (日付のない1試合を除く)\n",
            true,
            "",
            0,
            2},
        DatesCase{"TheReportNamesTheSessionAndTheRival",
                  {"report", "--own", "b", "--session", "2", "--rival", "たろう"},
                  "使用キャラ 魔理沙\n対象 最新から2番目のセッション (2026-12-24 "
                  "12:05～12:05)・対戦者 たろうの全試合中 1試合 (日付のない1試合を除く)\n",
                  true,
                  "",
                  0,
                  2},
        DatesCase{"TheMatrixNamesThemToo",
                  {"matrix", "--since", "2026-12-24", "--last", "2"},
                  "対象 2026-12-24以降の最新2試合中 2試合 (日付のない1試合を除く)\n",
                  true,
                  "",
                  0,
                  1},
        DatesCase{"JsonNamesWhatWasChosen",
                  {"matrix", "--format", "json", "--session", "--gap", "90m"},
                  "{\n  \"last\": null, \"from\": null, \"to\": null, \"counted\": 1, \"chosen\": "
                  "{\"span\": null, \"since\": null, \"until\": null, \"session\": {\"nth\": 1, "
                  "\"gap\": 5400, \"sessions\": 5, \"start\": \"2026-12-24T18:00:00+00:00\", "
                  "\"end\": \"2026-12-24T18:00:00+00:00\", \"first_line\": 8, \"last_line\": 8}, "
                  "\"rival\": null, \"undated_left_out\": 1},\n",
                  false,
                  "",
                  0,
                  2},
        DatesCase{"ARivalAloneCountsNoUndated",
                  {"report", "--rival", "だれか", "--format", "json"},
                  "{\n  \"own\": \"all\",\n  \"last\": null, \"from\": null, \"to\": null, "
                  "\"counted\": 0, \"chosen\": {\"span\": null, \"since\": null, \"until\": null, "
                  "\"session\": null, \"rival\": \"だれか\", \"undated_left_out\": 0},\n",
                  false,
                  "",
                  0,
                  3}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Refusing, CommandLineDates,
    testing::Values(
        DatesCase{"ADayTheMonthLacks",
                  {"report", "--since", "2026-02-30"},
                  "",
                  true,
                  usage_error("--since には日付をYYYY-MM-DD (2026-12-25のように) で指定して下さい: "
                              "2026-02-30"),
                  2},
        DatesCase{"ADateInAnotherShape",
                  {"matrix", "--until", "12/25"},
                  "",
                  true,
                  usage_error("--until には日付をYYYY-MM-DD (2026-12-25のように) で指定して下さい: "
                              "12/25"),
                  2},
        DatesCase{"SinceAfterUntil",
                  {"export", "--since", "2026-12-25", "--until", "2026-12-01"},
                  "",
                  true,
                  usage_error("--since の日付が --until より後ろです: 2026-12-25 > 2026-12-01"),
                  2},
        DatesCase{"TodayAndAWeek",
                  {"report", "--today", "--week"},
                  "",
                  true,
                  usage_error("一緒に指定できないオプションです: --today --week"),
                  2},
        DatesCase{"ASessionAndDays",
                  {"html", "--since", "2026-12-01", "--session"},
                  "",
                  true,
                  usage_error("一緒に指定できないオプションです: --since --session"),
                  2},
        DatesCase{"SessionZero",
                  {"report", "--session", "0"},
                  "",
                  true,
                  usage_error("--session には1以上の整数 (1が最新) を指定して下さい: 0"),
                  2},
        DatesCase{"AGapWithoutItsUnit",
                  {"report", "--session", "--gap", "90"},
                  "",
                  true,
                  usage_error("--gap には時間を3h、90m、1h30mのように (1秒から720時間まで) "
                              "指定して下さい: 90"),
                  2},
        DatesCase{"AGapWithoutASession",
                  {"report", "--gap", "2h"},
                  "",
                  true,
                  usage_error("--gap は --session と一緒に指定して下さい: --gap"),
                  2},
        DatesCase{"ARivalWithATab",
                  {"export", "--rival", "a\tb"},
                  "",
                  true,
                  usage_error("--rival には対戦者の名前 (UTF-8で64文字まで、タブと改行なし) "
                              "を指定して下さい: a\tb"),
                  2},
        DatesCase{"NotForRecording",
                  {"record", "a", "b", "win", "--today"},
                  "",
                  true,
                  usage_error("このコマンドにないオプションです: --today"),
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines deleted and inserted by hand, the facts file left as it was: each date stays with the
// line it was written for, and the filters follow.
TEST(CommandLineDatesEdited, FollowTheLinesTheDatesWereWrittenFor) {
  const Scratch dir;
  std::string log = the_log();
  write_file(dir.path() / "score.meta.txt", the_facts());
  // The fifth line deleted, a note inserted before the first.
  const std::size_t fifth = [&] {
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) at = log.find('\n', at) + 1;
    return at;
  }();
  log.erase(fifth, log.find('\n', fifth) + 1 - fifth);
  log = "メモ\n" + log;
  dir.write_log(stored(log));
  const CommandResult run = run_command(dir, {"export", "--since", "2026-12-22"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Matches 4, 6, 7 and 8 are lines 5, 6, 7 and 8 now.
  const auto moved = [](int n, int now) {
    std::string row = csv_row(n);
    return std::to_string(now) + row.substr(row.find(','));
  };
  EXPECT_TRUE(
      same_bytes(run.out, console_bytes("\xEF\xBB\xBFnumber,own,opponent,outcome,date,rival\n" +
                                        moved(4, 5) + moved(6, 6) + moved(7, 7) + moved(8, 8))));
  const CommandResult report = run_command(dir, {"report", "--until", "2026-12-20"});
  EXPECT_TRUE(
      report.out.find(console("対象 2026-12-20までの全試合中 2試合 (日付のない1試合を除く)")) !=
      std::string::npos)
      << report.out;
}

// A facts file that cannot be read is said of itself, and nothing is shown.
TEST(CommandLineDatesEdited, AFactsFileThatIsAFolderIsSaid) {
  const Scratch dir;
  dir.write_log(stored(the_log()));
  std::filesystem::create_directory(dir.path() / "score.meta.txt");
  const CommandResult run = run_command(dir, {"report", "--today"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with(console("score.meta.txt: 日付を読めませんでした"))) << run.err;
  // Without a choice the facts file is not read: the report is as it always was.
  EXPECT_EQ(run_command(dir, {"report"}).status, 0);
}

// --today and --week by the clock and the zone: libfaketime sets the clock for the run, frozen at
// a local time of the zone.
TEST(CommandLineDatesClock, TodayAndThisWeekByTheLocalCalendar) {
  struct Case {
    const char* zone;
    const char* clock;
    const char* option;
    std::string csv;
    const char* named;
  };
  // 2026-12-24 is a Thursday; the week starts on Monday the 21st.
  const Case cases[] = {
      {"Asia/Tokyo", "2026-12-24 23:00:00", "--today", csv_of({6, 7}), "今日 (2026-12-24)"},
      // 18:00 UTC is the 25th in Tokyo.
      {"Asia/Tokyo", "2026-12-25 08:00:00", "--today", csv_of({8}), "今日 (2026-12-25)"},
      {"Asia/Tokyo", "2026-12-25 08:00:00", "--week", csv_of({4, 5, 6, 7, 8}),
       "今週 (2026-12-21～2026-12-25)"},
      {"Europe/Berlin", "2026-12-24 23:59:59", "--today", csv_of({6, 7, 8}), "今日 (2026-12-24)"},
      {"Europe/Berlin", "2026-12-21 00:00:00", "--week", csv_of({}), "今週 (2026-12-21)"},
      {"Europe/Berlin", "2026-12-27 12:00:00", "--week", csv_of({4, 5, 6, 7, 8}),
       "今週 (2026-12-21～2026-12-27)"},
      {"Europe/Berlin", "2026-12-28 00:30:00", "--week", csv_of({}), "今週 (2026-12-28)"},
  };
  for (const Case& c : cases) {
    const Scratch dir;
    dir.write_log(stored(the_log()));
    write_file(dir.path() / "score.meta.txt", the_facts());
    Environment environment;
    ENVIRONMENT_AT_CLOCK_OR_SKIP(environment, c.zone, c.clock);
    const CommandResult exported = run_command(dir, {"export", c.option}, "", environment);
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(same_bytes(exported.out, console_bytes(c.csv))) << c.zone << " " << c.clock;
    const CommandResult report = run_command(dir, {"report", c.option}, "", environment);
    EXPECT_NE(report.out.find(console(std::string("対象 ") + c.named + "の全試合中")),
              std::string::npos)
        << c.zone << " " << c.clock << "\n"
        << report.out;
  }
}

}  // namespace
