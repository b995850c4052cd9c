// The server's live figures as the log changes: after each kind of change a player, the command
// line or an editor makes, every figure the server keeps is the command line's report of the
// same log. Which changes are read whole is the follower's, tested in log/.
#include "serve/live_figures.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>

#include "forms/report_json.h"
#include "log/score_line.h"
#include "log/text_mode.h"
#include "tests/scratch.h"
#include "tests/written_lines.h"

namespace {

// Writes the old bytes back unchanged with the new ones behind them, so what was read before still
// stands at the same place.
void append(const std::filesystem::path& path, std::string_view bytes) {
  write_file(path, read_file(path) + std::string(bytes));
}

// Every selection over every window the server offers, against the command line's reading.
struct Followed {
  // The two belong together: looks through `follower` feed `live`, and a report needs the
  // unfinished line of the one beside the figures of the other.
  LogFollower follower;
  LiveFigures live;
};

// Opens the log afresh on each call, so the reading it compares with owes nothing to the follower.
// A failed ASSERT leaves only this function; the test itself goes on to the next change.
void expect_reports_match(const Followed& log, const std::filesystem::path& path,
                          const std::string& step) {
  ScoreFile file;
  ASSERT_TRUE(open_score_file(file, path.string(), false));
  for (char letter = 'a'; letter <= 'l'; ++letter) {
    const Own selection{letter};
    // A count of 0 leaves at most the unfinished line. On the three lines of the start, 1 is
    // replayed from the ring, while 3 and 1000000 both reach the whole log and take the kept
    // report.
    for (LiveWindow window : {LiveWindow{LiveSpan::whole, 0}, LiveWindow{LiveSpan::latest, 0},
                              LiveWindow{LiveSpan::latest, 1}, LiveWindow{LiveSpan::latest, 3},
                              LiveWindow{LiveSpan::latest, 1000000}}) {
      const std::optional<ReportFigures> live =
          live_report(log.live, selection, window, unfinished_line(log.follower));
      // The logs here are far shorter than RECENT_LINES, so no window may be left to the log; the
      // lines below also dereference the report.
      ASSERT_TRUE(live) << step;
      LogWindow read_window;
      if (window.span != LiveSpan::whole) read_window.latest = live->window.latest;
      ReportFigures read;
      ASSERT_TRUE(build_report_figures(file, selection, read_window, read)) << step;
      // Comparing the documents checks at once every figure they write.
      EXPECT_EQ(report_json(*live), report_json(read))
          << step << ", own " << letter << ", window " << static_cast<int>(window.span) << " "
          << window.latest;
    }
  }
}

// One step of a list. The steps run in order on the same log, so each starts from what the one
// before left; `what` names it when a check fails.
struct Change {
  std::string what;
  std::function<void(const std::filesystem::path&)> make;
};

class FollowTest : public ::testing::TestWithParam<std::vector<Change>> {};

// The log starts with three lines. Record 5 is cut at byte 20, and the next step writes the rest
// from that byte. The typed line and the memo are then the sixth and seventh, so the many records
// go on from 8.
const std::vector<Change> APPENDS = {
    {"one record", [](auto& p) { append(p, match_line(4, Own{'a'}, Opponent{'b'}, true)); }},
    {"a record in two writes, the first without the line end",
     [](auto& p) { append(p, match_line(5, Own{'c'}, Opponent{'d'}, false).substr(0, 20)); }},
    {"the rest of it",
     [](auto& p) { append(p, match_line(5, Own{'c'}, Opponent{'d'}, false).substr(20)); }},
    {"a line typed by hand in UTF-8", [](auto& p) { append(p, "霊夢 vs 咲夜 勝\r\n"); }},
    {"a line that is no match", [](auto& p) { append(p, "memo\r\n"); }},
    {"many records at once", [](auto& p) { append(p, varied_lines(8, 50)); }},
};

const std::vector<Change> REWRITES = {
    {"one record", [](auto& p) { append(p, match_line(4, Own{'a'}, Opponent{'b'}, true)); }},
    {"undo cuts the last line",
     [](auto& p) { write_file(p, read_file(p).substr(0, read_file(p).size() - 40)); }},
    {"an editor saves a new file over it",
     [](auto& p) {
       // Written beside the log and renamed over it: the path then leads to another file, not to
       // the old one with new bytes.
       write_file(p.string() + ".new",
                  varied_lines(1, 2) + match_line(3, Own{'k'}, Opponent{'k'}, false));
       std::filesystem::rename(p.string() + ".new", p);
     }},
    {"rewritten in place, the same size, its last line changed",
     [](auto& p) {
       const std::string log = read_file(p);
       // With the size unchanged, only the bytes tell that the log was rewritten.
       write_file(p, log.substr(0, log.size() - 40) + match_line(3, Own{'j'}, Opponent{'a'}, true));
     }},
    {"a record after the rewrite",
     [](auto& p) { append(p, match_line(4, Own{'b'}, Opponent{'b'}, true)); }},
    {"removed", [](auto& p) { std::filesystem::remove(p); }},
    {"made again by a record",
     [](auto& p) { write_file(p, match_line(1, Own{'a'}, Opponent{'a'}, true)); }},
};

// The 0x1A ends the log for both readings, so the records behind it must change no figure.
const std::vector<Change> HIDDEN_TAIL = {
    {"a record", [](auto& p) { append(p, match_line(4, Own{'a'}, Opponent{'b'}, true)); }},
    {"a 0x1A in the middle of a line", [](auto& p) { append(p, "    5戦目 \x1a vs 咲夜 勝\r\n"); }},
    {"records behind it, which nobody reads", [](auto& p) { append(p, varied_lines(6, 9)); }},
};

TEST_P(FollowTest, FiguresAreTheCommandLinesAfterEveryChange) {
  Scratch scratch;
  scratch.write_log(varied_lines(1, 3));
  Followed log;
  ASSERT_TRUE(start_live_figures(log.live, log.follower, scratch.log_path().string()).status);
  expect_reports_match(log, scratch.log_path(), "at the start");
  EXPECT_EQ(follow_live_figures(log.live, log.follower).change, LogChange::none);
  for (const Change& change : GetParam()) {
    change.make(scratch.log_path());
    const FollowResult look = follow_live_figures(log.live, log.follower);
    // After a failed look the figures are not the log's, and comparing them would tell nothing.
    ASSERT_TRUE(look.status) << change.what;
    expect_reports_match(log, scratch.log_path(), change.what);
    // Nothing was written since, so a second look must report no change, even while the last line
    // is still unfinished.
    EXPECT_EQ(follow_live_figures(log.live, log.follower).change, LogChange::none)
        << change.what << ", looked at again";
  }
}

// The index follows the order of the lists in the instantiation below. A list added there needs
// its name here, or the index runs past the array.
std::string table_name(const ::testing::TestParamInfo<std::vector<Change>>& info) {
  constexpr std::array<const char*, 3> NAMES = {"Appends", "Rewrites", "HiddenTail"};
  return NAMES[info.index];
}

INSTANTIATE_TEST_SUITE_P(Changes, FollowTest, ::testing::Values(APPENDS, REWRITES, HIDDEN_TAIL),
                         table_name);

TEST(FollowWindow, LongerThanTheLinesKeptIsLeftToTheLog) {
  Followed log;
  for (std::size_t i = 0; i < RECENT_LINES + 10; ++i)
    add_live_line(log.live, {Own{'a'}, Opponent{'b'}, Outcome::win});
  EXPECT_TRUE(live_report(log.live, Own{'a'}, {LiveSpan::latest, RECENT_LINES}, std::nullopt));
  EXPECT_FALSE(live_report(log.live, Own{'a'}, {LiveSpan::latest, RECENT_LINES + 1}, std::nullopt));
  // Longer still, yet answered: a window as long as the log takes the whole report, which needs no
  // ring.
  EXPECT_EQ(
      live_report(log.live, Own{'a'}, {LiveSpan::latest, RECENT_LINES + 10}, std::nullopt)->total,
      (Tally{static_cast<std::int64_t>(RECENT_LINES) + 10, 0}));
}

}  // namespace
