// The session and today as serve counts them, against the report of the lines a person picks out
// of the same facts: two undated matches, an evening yesterday, and two sittings today more than
// three hours apart, with and without a mark among them; counted again when the facts file or the
// day moves, and saying why when the facts file cannot be read.
#include "serve/dated_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "forms/report_json.h"
#include "serve/session_routes.h"
#include "stats/report.h"
#include "tests/dated_lines.h"
#include "tests/scratch.h"
#include "tests/written_lines.h"
#include "tests/zone_for_test.h"

namespace {

constexpr std::int64_t HOUR = 3600;
constexpr std::int32_t TOKYO = 9 * 3600;
// 2026-12-25T00:00:00+09:00.
constexpr std::int64_t CHRISTMAS = 1798124400;

struct Log {
  Scratch scratch;
  std::string stored;
  std::string path() const { return scratch.log_path().string(); }
};

// Ten matches into `log`: 1 and 2 undated, 3 and 4 on the evening before, 5 and 6 this morning, 7
// to 10 this afternoon; `marks` among them.
void write_dated_log(Log& log, const std::map<std::int64_t, std::int32_t>& marks = {}) {
  log.stored = varied_lines(1, 10);
  log.scratch.write_log(log.stored);
  const std::map<std::int64_t, FactTime> dates = {
      {3, {CHRISTMAS - 4 * HOUR, TOKYO}},        {4, {CHRISTMAS - 4 * HOUR + 600, TOKYO}},
      {5, {CHRISTMAS + 9 * HOUR, TOKYO}},        {6, {CHRISTMAS + 9 * HOUR + 300, TOKYO}},
      {7, {CHRISTMAS + 14 * HOUR, TOKYO}},       {8, {CHRISTMAS + 14 * HOUR + 300, TOKYO}},
      {9, {CHRISTMAS + 14 * HOUR + 600, TOKYO}}, {10, {CHRISTMAS + 14 * HOUR + 900, TOKYO}},
  };
  write_file(facts_path(log.path()), facts_for(log.stored, dates, marks));
}

// Every selection of `window` is the report of lines `from` to `to`, the undated ones left
// out, as a person would pick them.
void expect_lines(const Log& log, const DatedWindow& window, std::int64_t from, std::int64_t to,
                  const char* what) {
  ScoreFile file;
  ASSERT_TRUE(open_score_file(file, log.path(), false));
  EXPECT_EQ(window.chosen.lines.count, to - from + 1) << what;
  EXPECT_EQ(window.chosen.made.undated_matches, 2) << what;
  for (char letter = 'a'; letter <= 'l'; ++letter) {
    const Own selection{letter};
    ReportFigures read;
    const LogWindow lines{std::nullopt, from, to};
    ASSERT_TRUE(build_report_figures(file, selection, lines, read));
    ReportFigures counted = selection_figures(window.figures, selection);
    counted.window = lines;
    EXPECT_EQ(report_json(counted), report_json(read)) << what << ", own " << letter;
  }
  close_score_file(file);
}

TEST(DatedWindows, AreTheLinesTheFactsChoose) {
  ZoneForTest tokyo("JST-9");
  struct Case {
    const char* what;
    std::map<std::int64_t, std::int32_t> marks;
    std::int64_t now;
    std::int64_t session_from, session_to, today_from;
  };
  const std::vector<Case> cases = {
      {"the afternoon's sitting", {}, CHRISTMAS + 15 * HOUR, 7, 10, 5},
      {"a mark before match 9",
       {{CHRISTMAS + 14 * HOUR + 400, TOKYO}},
       CHRISTMAS + 15 * HOUR,
       9,
       10,
       5},
      {"a mark after the last match: an empty session",
       {{CHRISTMAS + 14 * HOUR + 1000, TOKYO}},
       CHRISTMAS + 15 * HOUR,
       0,
       -1,
       5},
      {"the day after: nothing today", {}, CHRISTMAS + 25 * HOUR, 7, 10, 0},
  };
  for (const Case& c : cases) {
    Log log;
    write_dated_log(log, c.marks);
    DatedWindows windows;
    ASSERT_TRUE(count_dated_windows(windows, log.path(), c.now)) << c.what;
    if (c.session_from > 0) {
      expect_lines(log, windows.session, c.session_from, c.session_to, c.what);
    } else {
      EXPECT_EQ(windows.session.chosen.lines.count, 0) << c.what;
      EXPECT_EQ(selection_figures(windows.session.figures, Own::all).total, Tally{}) << c.what;
    }
    if (c.today_from > 0) {
      expect_lines(log, windows.today, c.today_from, 10, c.what);
    } else {
      EXPECT_EQ(windows.today.chosen.lines.count, 0) << c.what;
    }
  }
}

TEST(DatedWindows, AreCountedAgainWhenTheFactsOrTheDayMove) {
  ZoneForTest tokyo("JST-9");
  Log log;
  write_dated_log(log);
  DatedWindows windows;
  EXPECT_TRUE(dated_windows_stale(windows, log.path(), CHRISTMAS + 15 * HOUR)) << "never counted";
  ASSERT_TRUE(count_dated_windows(windows, log.path(), CHRISTMAS + 15 * HOUR));
  EXPECT_FALSE(dated_windows_stale(windows, log.path(), CHRISTMAS + 15 * HOUR));
  EXPECT_FALSE(dated_windows_stale(windows, log.path(), CHRISTMAS + 24 * HOUR - 1));
  EXPECT_TRUE(dated_windows_stale(windows, log.path(), CHRISTMAS + 24 * HOUR)) << "midnight";
  // A mark written by another program, to the facts file alone.
  const std::string facts = facts_path(log.path());
  write_file(facts, read_file(facts) + std::string(SESSION_MARK) +
                        fact_time_text({CHRISTMAS + 15 * HOUR, TOKYO}) + "\n");
  EXPECT_TRUE(dated_windows_stale(windows, log.path(), CHRISTMAS + 15 * HOUR)) << "a mark";
  ASSERT_TRUE(count_dated_windows(windows, log.path(), CHRISTMAS + 15 * HOUR));
  EXPECT_EQ(windows.session.chosen.lines.count, 0);
  std::filesystem::remove(facts);
  EXPECT_TRUE(dated_windows_stale(windows, log.path(), CHRISTMAS + 15 * HOUR)) << "removed";
  ASSERT_TRUE(count_dated_windows(windows, log.path(), CHRISTMAS + 15 * HOUR));
  EXPECT_EQ(windows.today.chosen.made.undated_matches, 10) << "every match undated";
}

TEST(DatedWindows, SayWhyWhenTheFactsCannotBeRead) {
  Log log;
  write_dated_log(log);
  const std::string facts = facts_path(log.path());
  std::filesystem::remove(facts);
  std::filesystem::create_directory(facts);
  DatedWindows windows;
  EXPECT_FALSE(count_dated_windows(windows, log.path(), CHRISTMAS + 15 * HOUR));
  EXPECT_EQ(selection_figures(windows.session.figures, Own::all).total, Tally{});
  const std::string said = dated_report(windows, {Own::all, {LiveSpan::session, 0}});
  EXPECT_EQ(said.rfind("{\"error\": \"日付を読めませんでした\"", 0), 0u) << said;
  // Asked again only once something moved: a folder in place is not read four times a second.
  EXPECT_FALSE(dated_windows_stale(windows, log.path(), CHRISTMAS + 15 * HOUR));
}

}  // namespace
