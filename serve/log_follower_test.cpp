// Following the log: after each kind of change a player, the command line or an editor makes,
// every figure the server keeps is the command line's report of the same log, and the whole log
// is read again only for a change that is no append.
#include "serve/log_follower.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <array>
#include <functional>

#include "log/score_line.h"
#include "log/text_mode.h"
#include "forms/report_json.h"
#include "tests/scratch.h"

namespace {

std::string line(std::int64_t number, char own, char opponent, bool won) {
  return to_file_text(format_score_line(number, own, opponent, won ? WIN_CODE : LOSS_CODE));
}

std::string lines(std::int64_t from, std::int64_t to) {
  std::string log;
  for (std::int64_t n = from; n <= to; ++n) {
    log += line(n, static_cast<char>('a' + n % 3), static_cast<char>('a' + n % 11), n % 4 != 0);
  }
  return log;
}

void append(const std::filesystem::path& path, std::string_view bytes) {
  write_file(path, read_file(path) + std::string(bytes));
}

// Every selection over every window the server offers, against the command line's reading.
void expect_reports_match(const FollowedLog& log, const std::filesystem::path& path,
                          const std::string& step) {
  ScoreFile file;
  ASSERT_TRUE(open_score_file(file, path.string(), false));
  for (char selection = 'a'; selection <= 'l'; ++selection) {
    // The count 1000000 is longer than any log here, so it must give the whole log's figures while
    // keeping the asked count in the report.
    for (LiveWindow window : {LiveWindow{LiveSpan::whole, 0}, LiveWindow{LiveSpan::session, 0},
                              LiveWindow{LiveSpan::latest, 0}, LiveWindow{LiveSpan::latest, 1},
                              LiveWindow{LiveSpan::latest, 3},
                              LiveWindow{LiveSpan::latest, 1000000}}) {
      const std::optional<ReportFigures> live =
          live_report(log.live, selection, window, log.pending);
      ASSERT_TRUE(live) << step;
      LogWindow read_window;
      // The count comes from the live report itself, so the reading is asked for the same window
      // the report claims to cover.
      if (window.span != LiveSpan::whole) read_window.latest = live->window.latest;
      ReportFigures read;
      ASSERT_TRUE(build_report_figures(file, selection, read_window, read)) << step;
      EXPECT_EQ(report_json(*live), report_json(read))
          << step << ", own " << selection << ", window " << static_cast<int>(window.span) << " "
          << window.latest;
    }
  }
}

// One step on a log that the steps before it have already changed; the order within a list
// matters.
struct Change {
  std::string what;
  std::function<void(const std::filesystem::path&)> make;
  bool read_whole;  ///< no append: the whole log must be read again
};

class FollowTest : public ::testing::TestWithParam<std::vector<Change>> {};

// None of these may read the log from its start. The first 20 bytes of record 5 hold no line end,
// so read_end stays where it was; the next look reads the record whole from there, and it is
// counted once.
const std::vector<Change> APPENDS = {
    {"one record", [](auto& p) { append(p, line(4, 'a', 'b', true)); }, false},
    {"a record in two writes, the first without the line end",
     [](auto& p) { append(p, line(5, 'c', 'd', false).substr(0, 20)); }, false},
    {"the rest of it", [](auto& p) { append(p, line(5, 'c', 'd', false).substr(20)); }, false},
    {"a line typed by hand in UTF-8", [](auto& p) { append(p, "霊夢 vs 咲夜 勝\r\n"); }, false},
    {"a line that is no match", [](auto& p) { append(p, "memo\r\n"); }, false},
    {"many records at once", [](auto& p) { append(p, lines(8, 50)); }, false},
};

// Each whole reading has its own cause: the cut leaves the size below read_end, the rename changes
// the file's identity, the rewrite in place changes the checked bytes, and a file removed or made
// again changes whether one is present.
const std::vector<Change> REWRITES = {
    {"one record", [](auto& p) { append(p, line(4, 'a', 'b', true)); }, false},
    {"undo cuts the last line",
     [](auto& p) { write_file(p, read_file(p).substr(0, read_file(p).size() - 40)); }, true},
    {"an editor saves a new file over it",
     [](auto& p) {
       // The new file is complete before the rename, so the path never leads to a half-written
       // log.
       write_file(p.string() + ".new", lines(1, 2) + line(3, 'k', 'k', false));
       std::filesystem::rename(p.string() + ".new", p);
     },
     true},
    {"rewritten in place, the same size, its last line changed",
     [](auto& p) {
       const std::string log = read_file(p);
       // The size tells nothing here. The new last line lies within the CHECKED_TAIL_BYTES (64)
       // before read_end, where the comparison finds it.
       write_file(p, log.substr(0, log.size() - 40) + line(3, 'j', 'a', true));
     },
     true},
    {"a record after the rewrite", [](auto& p) { append(p, line(4, 'b', 'b', true)); }, false},
    {"removed", [](auto& p) { std::filesystem::remove(p); }, true},
    {"made again by a record", [](auto& p) { write_file(p, line(1, 'a', 'a', true)); }, true},
};

// Meeting the 0x1A, take_lines gives up and the log is read whole once, which sets `hidden`. From
// then on appended bytes only move seen_size, so the last step costs no reading.
const std::vector<Change> HIDDEN_TAIL = {
    {"a record", [](auto& p) { append(p, line(4, 'a', 'b', true)); }, false},
    {"a 0x1A in the middle of a line", [](auto& p) { append(p, "    5戦目 \x1a vs 咲夜 勝\r\n"); }, true},
    {"records behind it, which nobody reads", [](auto& p) { append(p, lines(6, 9)); }, false},
};

// Checks two things after each step: that the figures are right, and that they were reached at the
// expected cost, by how far whole_readings moved.
TEST_P(FollowTest, FiguresAreTheCommandLinesAfterEveryChange) {
  Scratch scratch;
  scratch.write_log(lines(1, 3));
  FollowedLog log;
  ASSERT_EQ(start_following(log, scratch.log_path().string()), LogChange::changed);
  expect_reports_match(log, scratch.log_path(), "at the start");
  EXPECT_EQ(follow_log(log), LogChange::none);
  for (const Change& change : GetParam()) {
    const std::int64_t readings = log.whole_readings;
    change.make(scratch.log_path());
    // Not compared with `changed`, because a step may rightly leave the figures alone: records
    // behind a 0x1A give `none`.
    ASSERT_NE(follow_log(log), LogChange::failed) << change.what;
    EXPECT_EQ(log.whole_readings - readings, change.read_whole ? 1 : 0) << change.what;
    expect_reports_match(log, scratch.log_path(), change.what);
    // A look that failed to store the new size, identity or checked bytes would show up here as
    // one more change.
    EXPECT_EQ(follow_log(log), LogChange::none) << change.what << ", looked at again";
  }
}

// Names the lists by their place in the instantiation below, so both must keep the same order and
// number.
std::string table_name(const ::testing::TestParamInfo<std::vector<Change>>& info) {
  constexpr std::array<const char*, 3> NAMES = {"Appends", "Rewrites", "HiddenTail"};
  return NAMES[info.index];
}

INSTANTIATE_TEST_SUITE_P(Changes, FollowTest, ::testing::Values(APPENDS, REWRITES, HIDDEN_TAIL),
                         table_name);

TEST(FollowSession, StartsBehindTheLogAndAgainWhenAsked) {
  Scratch scratch;
  scratch.write_log(lines(1, 5));
  FollowedLog log;
  ASSERT_EQ(start_following(log, scratch.log_path().string()), LogChange::changed);
  // Holds the log by reference and builds the report anew at each call, so the same call serves
  // after every step.
  const auto session_total = [&log] {
    return live_report(log.live, ALL_CHARACTERS, {LiveSpan::session, 0}, log.pending)->total;
  };
  EXPECT_EQ(session_total(), (Tally{0, 0}));
  // One win and one loss, so that a swapped or doubled tally would show.
  append(scratch.log_path(), line(6, 'a', 'b', true) + line(7, 'a', 'c', false));
  ASSERT_EQ(follow_log(log), LogChange::changed);
  EXPECT_EQ(session_total(), (Tally{1, 1}));
  start_session(log.live);
  EXPECT_EQ(session_total(), (Tally{0, 0}));
  append(scratch.log_path(), line(8, 'a', 'b', true));
  ASSERT_EQ(follow_log(log), LogChange::changed);
  EXPECT_EQ(session_total(), (Tally{1, 0}));
  // The log cut back before the session began: the session starts at its end.
  scratch.write_log(lines(1, 2));
  // Two lines are left of eight, so the size is below read_end and the log is read whole.
  ASSERT_EQ(follow_log(log), LogChange::changed);
  EXPECT_EQ(session_total(), (Tally{0, 0}));
  // read_whole keeps the smaller of the old start and the line behind the last, here 2 + 1 = 3.
  // With the old start kept, the next records would fall before the session.
  EXPECT_EQ(log.live.session_from, 3);
}

TEST(FollowWindow, LongerThanTheLinesKeptIsLeftToTheLog) {
  FollowedLog log;
  for (std::size_t i = 0; i < RECENT_LINES + 10; ++i) add_live_line(log.live, {'a', 'b', WIN_CODE});
  EXPECT_TRUE(live_report(log.live, 'a', {LiveSpan::latest, RECENT_LINES}, std::nullopt));
  EXPECT_FALSE(live_report(log.live, 'a', {LiveSpan::latest, RECENT_LINES + 1}, std::nullopt));
  // As long as the log itself, so the whole report answers, and all the wins are there, those of
  // the overwritten lines too.
  EXPECT_EQ(live_report(log.live, 'a', {LiveSpan::latest, RECENT_LINES + 10}, std::nullopt)->total,
            (Tally{static_cast<std::int64_t>(RECENT_LINES) + 10, 0}));
}

}  // namespace
