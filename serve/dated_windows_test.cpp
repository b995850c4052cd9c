// The session and today as serve counts them, against the report of the lines a person picks out
// of the same facts: two undated matches, an evening yesterday, and two sittings today more than
// three hours apart, with and without a mark among them; counted again when the facts file or the
// day moves, and saying why when the facts file cannot be read.
#include "serve/dated_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string_view>
#include <tuple>
#include <vector>

#include "forms/report_json.h"
#include "log/line_fields.h"
#include "log/log_follower.h"
#include "serve/session_routes.h"
#include "stats/report.h"
#include "tests/dated_lines.h"
#include "tests/scratch.h"
#include "tests/written_lines.h"
#include "tests/zone_for_test.h"

namespace {

constexpr std::int64_t HOUR = 3600;
// Seconds east of UTC, 32400, stored with each instant in these facts and equal to the zone that
// ZoneForTest sets in the tests that depend on the local day.
constexpr std::int32_t TOKYO = 9 * 3600;
// 2026-12-25T00:00:00+09:00.
constexpr std::int64_t CHRISTMAS = 1798124400;

// A log in its own scratch place. `stored` keeps the text last written by write_dated_log, since
// the facts are made from that text as well as from the dates.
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
    // The served figures were chosen by dates and the read ones by a range of lines. The range is
    // copied over so that the two JSON texts can differ only in what was counted.
    counted.window = lines;
    EXPECT_EQ(report_json(counted), report_json(read)) << what << ", own " << letter;
  }
  close_score_file(file);
}

TEST(DatedWindows, AreTheLinesTheFactsChoose) {
  // In this notation the sign is reversed: "JST-9" is nine hours ahead of UTC. Without it the
  // local midnight that bounds today would depend on the machine, and CHRISTMAS might not be one.
  ZoneForTest tokyo("JST-9");
  struct Case {
    const char* what;
    std::map<std::int64_t, std::int32_t> marks;
    std::int64_t now;
    std::int64_t session_from, session_to, today_from;
  };
  // The first mark is at 14:06:40, between match 8 at 14:05 and match 9 at 14:10, so the session
  // is 9 to 10. The second is at 14:16:40, after match 10, so the session it begins holds nothing
  // yet. In the last case it is 01:00 on the 26th: today is empty, but the latest session is still
  // 7 to 10.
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

// Asking whether the windows are stale changes nothing in them, so one count can be asked about at
// several instants. Each change to the facts file is followed by a new count, which the next check
// is measured against.
TEST(DatedWindows, AreCountedAgainWhenTheFactsOrTheDayMove) {
  ZoneForTest tokyo("JST-9");
  Log log;
  write_dated_log(log);
  DatedWindows windows;
  EXPECT_TRUE(dated_windows_stale(windows, log.path(), CHRISTMAS + 15 * HOUR)) << "never counted";
  ASSERT_TRUE(count_dated_windows(windows, log.path(), CHRISTMAS + 15 * HOUR));
  EXPECT_FALSE(dated_windows_stale(windows, log.path(), CHRISTMAS + 15 * HOUR));
  // One second before midnight is still the day counted for; the next check, a second later, is
  // not.
  EXPECT_FALSE(dated_windows_stale(windows, log.path(), CHRISTMAS + 24 * HOUR - 1));
  EXPECT_TRUE(dated_windows_stale(windows, log.path(), CHRISTMAS + 24 * HOUR)) << "midnight";
  // A mark written by another program, to the facts file alone.
  const std::string facts = facts_path(log.path());
  write_file(facts, read_file(facts) + std::string(SESSION_MARK) +
                        fact_time_text({CHRISTMAS + 15 * HOUR, TOKYO}) + "\n");
  EXPECT_TRUE(dated_windows_stale(windows, log.path(), CHRISTMAS + 15 * HOUR)) << "a mark";
  ASSERT_TRUE(count_dated_windows(windows, log.path(), CHRISTMAS + 15 * HOUR));
  // The mark at 15:00 is later than the last match at 14:15, so the latest session is the empty
  // one it began.
  EXPECT_EQ(windows.session.chosen.lines.count, 0);
  std::filesystem::remove(facts);
  EXPECT_TRUE(dated_windows_stale(windows, log.path(), CHRISTMAS + 15 * HOUR)) << "removed";
  ASSERT_TRUE(count_dated_windows(windows, log.path(), CHRISTMAS + 15 * HOUR));
  EXPECT_EQ(windows.today.chosen.made.undated_matches, 10) << "every match undated";
}

// A folder standing where the facts file should be makes the reading fail. No zone is set here
// because the count and the later question use the same instant, which gives the same local day in
// any zone.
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
  // Finding the text at position 0 checks only how the answer begins; what follows the message is
  // left open.
  EXPECT_EQ(said.rfind("{\"error\": \"日付を読めませんでした\"", 0), 0u) << said;
  // Asked again only once something moved: a folder in place is not read four times a second.
  EXPECT_FALSE(dated_windows_stale(windows, log.path(), CHRISTMAS + 15 * HOUR));
}

}  // namespace

// ---- Taken forward, against a count anew after every step

// What `matchup report --session` or `--today` gives at `now`: the command line's reading.
ReportFigures command_line_report(const std::string& path, const Selection& selection, Own own,
                                  std::time_t now, Chosen& chosen) {
  // The checks here are EXPECT and not ASSERT because a fatal assertion returns without a value,
  // which a function returning figures cannot do. `chosen` is handed back so that the caller can
  // compare the lines as well as the report.
  ScoreFile file;
  EXPECT_TRUE(open_score_file(file, path, false));
  LineDates dates;
  EXPECT_TRUE(read_line_dates(file, dates));
  choose_lines(dates, selection, {}, now, chosen);
  ReportFigures figures;
  EXPECT_TRUE(build_report_figures(file, own, {}, figures, PART_BYTES, &chosen));
  close_score_file(file);
  return figures;
}

// Holds both windows against a fresh reading of the files at `now`, for each selection from a to
// l. Its assertions are fatal but leave only this function, so a caller in a loop has to check for
// failure itself.
void expect_as_counted(const Log& log, const DatedWindows& windows, std::time_t now,
                       const std::string& what) {
  Selection session;
  session.session = 1;
  Selection today;
  today.span = DateSpan::today;
  for (const auto& [selection, span] :
       {std::pair{session, LiveSpan::session}, std::pair{today, LiveSpan::today}}) {
    const DatedWindow& window = dated_window(windows, span);
    for (char letter = 'a'; letter <= 'l'; ++letter) {
      const Own own{letter};
      Chosen chosen;
      const ReportFigures read = command_line_report(log.path(), selection, own, now, chosen);
      ReportFigures served = selection_figures(window.figures, own);
      // What was chosen is kept in the window, beside the figures, and has to be put into the
      // report before the two texts are compared.
      served.choice = window.chosen.made;
      ASSERT_EQ(report_json(served), report_json(read)) << what << ", own " << letter;
      // The chosen lines do not depend on the selection, so they are compared once for each
      // window, after the last letter.
      if (letter != 'l') continue;
      const LineChoice& mine = window.chosen.lines;
      const LineChoice& theirs = chosen.lines;
      ASSERT_EQ(std::tie(mine.first, mine.last, mine.count, mine.undated_count),
                std::tie(theirs.first, theirs.last, theirs.count, theirs.undated_count))
          << what;
      // The loop goes on past the log's last line to the end of the last stored word, so a bit
      // left set beyond the end shows up too.
      for (std::int64_t n = 1; n <= std::ssize(theirs.chosen.bits) * 64; ++n) {
        ASSERT_EQ(mine.chosen.has(n), theirs.chosen.has(n)) << what << ", line " << n;
        ASSERT_EQ(mine.undated.has(n), theirs.undated.has(n)) << what << ", line " << n;
      }
      // What the routes send is made of these alone.
      ASSERT_EQ(dated_report(windows, {Own::all, {span, 0}}).find("\"error\""), std::string::npos);
    }
  }
}

// The log's lines as stored, without their line ends.
std::vector<std::string> stored_lines(const std::string& path) {
  // An empty file gives no lines, and a final line feed does not add an empty one: "a\r\n\r\n"
  // gives "a" and "". A last line without its line feed still counts. The lines are copied out
  // because the views point into `all`.
  std::vector<std::string> lines;
  const std::string all = read_file(path);
  std::string_view rest(all);
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
  }
  return lines;
}

// Each step edits the files or moves the clock, lets the follower and the windows look once, then
// compares the windows with a full count. The seed is fixed, so a failing step comes back on the
// next run of the same build.
TEST(DatedWindows, TakenForwardAreWhatACountGives) {
  ZoneForTest tokyo("JST-9");
  std::mt19937 random(26);
  Log log;
  write_dated_log(log);
  const std::string path = log.path();
  const std::string facts = facts_path(path);
  std::int64_t now = CHRISTMAS + 15 * HOUR;
  LogFollower follower;
  LiveFigures live;
  DatedWindows windows;
  ASSERT_TRUE(start_live_figures(live, follower, path).status);
  // Nothing has been counted yet, so this look has to count. The windows must then be followed, or
  // no later step could be taken in line by line.
  ASSERT_EQ(follow_dated_windows(windows, path, live, follower, LogChange::replaced, now),
            DatedLook::counted);
  ASSERT_TRUE(windows.followed);
  std::optional<FactRecord> late;  // a record written a look after its match
  int taken_in = 0;
  for (int step = 0; step < 400; ++step) {
    // Read before the look, which can change it. Only windows followed up to now can take a step
    // in; otherwise the look may have to count first.
    const bool followed = windows.followed;
    const int kind = static_cast<int>(random() % 20);
    std::string what = "step " + std::to_string(step) + ", ";
    // Whether the step must be taken in line by line, or counted anew.
    enum class Want { taken_in, counted, either } want = Want::either;
    const std::int64_t lines = std::ssize(stored_lines(path));
    // A held-back record goes in before any other edit, while its match is still the last line and
    // undated. The kind drawn for this step is then not used.
    if (late) {
      what += "the last match's record, a look late";
      ASSERT_TRUE(append_fact(facts, *late));
      late.reset();
      want = Want::taken_in;
    } else if (kind < 9) {
      // Kinds 0 to 5 add up to 1799 seconds and kinds 6 to 8 up to 14399, just under four hours.
      // The earlier time is kept to tell whether midnight was passed.
      const std::int64_t now_before = now;
      // A match, minutes to hours after the last: sessions part now and then.
      now += static_cast<std::int64_t>(random() % (kind < 6 ? 1800 : 4 * HOUR));
      const std::string line =
          format_score_line(lines + 1, code_of_index<Own>(static_cast<int>(random() % 11)),
                            code_of_index<Opponent>(static_cast<int>(random() % 11)),
                            random() % 2 ? Outcome::win : Outcome::loss);
      write_file(path, read_file(path) + to_file_text(line));
      // The fingerprint is taken of the line without its end, so the two characters "\r\n" are cut
      // first. With another fingerprint the record would not match the line waiting for it and
      // would force a new count.
      std::string stored = to_file_text(line);
      stored.resize(stored.size() - 2);
      const FactRecord record{lines + 1, line_fingerprint(stored), fact_time_text({now, TOKYO}),
                              random() % 3 == 0 ? "vs=相手" : ""};
      if (kind == 8) {
        what += "a match, its record later";
        late = record;
      } else {
        what += "a match";
        ASSERT_TRUE(append_fact(facts, record));
      }
      // Past midnight the day's bounds move: counted anew.
      const auto day = [](std::int64_t t) { return (t - CHRISTMAS) / (24 * HOUR); };
      // From 23:50 to 00:10 the day number rises by one and both windows are counted anew. Within
      // one day the line is taken in, even when its record is still to come.
      want = day(now) == day(now_before) ? Want::taken_in : Want::counted;
    } else if (kind == 9) {
      what += "a line that is no match";
      write_file(path, read_file(path) + "\r\n");
      // The empty line joins the undated lines of both windows but is no match, so the number of
      // undated matches must stay as it was.
      want = Want::taken_in;
    } else if (kind == 10 || kind == 11) {
      what += "undo";
      const std::vector<std::string> all = stored_lines(path);
      // Leaving a step early is fine here because nothing was written: the next step starts from
      // the same files.
      if (all.empty()) continue;
      std::string kept = read_file(path);
      // Cuts the last line with its two-character end; every line this test writes has one.
      kept.resize(kept.size() - all.back().size() - 2);
      write_file(path, kept);
      ASSERT_TRUE(drop_last_fact(facts, line_fingerprint(all.back())));
      want = Want::counted;
    } else if (kind == 12) {
      what += "a session mark";
      now += 60;
      ScoreFile file;
      ASSERT_TRUE(open_score_file(file, path, true));
      // The clock went on 60 seconds and the mark lies one second behind it: after every match so
      // far, yet before the next one, even if that adds 0 seconds. The session it begins is empty
      // until then.
      ASSERT_TRUE(append_session_mark(file, now - 1));
      close_score_file(file);
      want = Want::counted;
    } else if (kind == 13) {
      what += "a mark taken back";
      ScoreFile file;
      ASSERT_TRUE(open_score_file(file, path, false));
      const LogResult<DroppedMark> dropped = drop_last_session_mark(file);
      close_score_file(file);
      ASSERT_TRUE(dropped.status);
      if (!dropped.value.dropped) continue;
      want = Want::counted;
    } else if (kind == 14) {
      what += "a record deleted by hand";
      std::string text = read_file(facts);
      // Holds where each line after the first begins. In "h\na\nb\n" these are 2 and 4: the first
      // line is never picked, nor is the end of the text. The line picked can be a mark as well as
      // a record, and either calls for a new count.
      std::vector<std::size_t> starts;
      for (std::size_t at = 0;
           (at = text.find('\n', at)) != std::string::npos && at + 1 < text.size();)
        starts.push_back(++at);
      if (starts.empty()) continue;
      const std::size_t from = starts[random() % starts.size()];
      text.erase(from, text.find('\n', from) + 1 - from);
      write_file(facts, text);
      want = Want::counted;
    } else if (kind == 15) {
      what += "a line's outcome turned by hand";
      std::vector<std::string> all = stored_lines(path);
      if (all.empty()) continue;
      const std::size_t n = random() % all.size();
      const LineFields fields = parse_fields(all[n]);
      if (!is_match(fields)) continue;
      all[n] = format_score_line(static_cast<std::int64_t>(n) + 1, fields.own, fields.opponent,
                                 fields.outcome == Outcome::win ? Outcome::loss : Outcome::win);
      // The formatted line brings its own line end while the others have none, so it is dropped
      // before all are joined with "\r\n". The facts file is not touched, so this line's record
      // keeps the fingerprint of the earlier text.
      all[n].pop_back();
      std::string text;
      for (const std::string& line : all) text += line + "\r\n";
      write_file(path, text);
      want = Want::counted;
    } else if (kind == 16) {
      what += "the facts aligned again, as check --fix writes them";
      FactsRead read;
      ASSERT_TRUE(read_facts(facts, read));
      ScoreFile file;
      ASSERT_TRUE(open_score_file(file, path, false));
      std::vector<std::uint32_t> prints;
      ASSERT_TRUE(log_fingerprints(file, prints));
      close_score_file(file);
      const std::string aligned = aligned_facts(read, align_facts(prints, read.records));
      // Only a text that differs must lead to a new count. When the facts were already in order
      // the same bytes are written again, and either answer is accepted.
      if (aligned != read_file(facts)) want = Want::counted;
      write_file(facts, aligned);
    } else if (kind == 17) {
      what += "midnight";
      // Rounds down to the start of the day and adds a day: 15:00 on the 25th becomes 00:00 on the
      // 26th. Midnight itself moves on a full day, so the day always changes.
      now = (now - CHRISTMAS) / (24 * HOUR) * (24 * HOUR) + CHRISTMAS + 24 * HOUR;
      want = Want::counted;
    } else {
      what += "a look with nothing new";
      // No outcome is demanded, since this second can be the one that passes midnight, or the
      // windows may be waiting for a count.
      now += 1;
    }
    // This look has to come first: it fills `live` and leaves in the follower the new lines that
    // the windows then take in.
    const FollowResult looked = follow_live_figures(live, follower);
    ASSERT_TRUE(looked.status) << what;
    const DatedLook look = follow_dated_windows(windows, path, live, follower, looked.change, now);
    if (followed && want == Want::taken_in) {
      EXPECT_EQ(look, DatedLook::taken_in) << what;
      ++taken_in;
    }
    // Unlike taking in, a new count is demanded whether or not the windows were followed before.
    if (want == Want::counted) {
      EXPECT_EQ(look, DatedLook::counted) << what;
    }
    expect_as_counted(log, windows, now, what);
    // Stops at the first step that differs, since later ones would only repeat the difference.
    if (HasFatalFailure()) return;
  }
  // The path of one record is taken most of the time, not only where nothing was edited.
  EXPECT_GT(taken_in, 100);
}
