// The overlay's figures against the command line's reading of the same log: the tallies and runs
// are the report's, the form and the latest opponent those of the window's lines read plainly,
// for every selection, opponent and window, whether the lines are kept or must be read again.
#include "serve/overlay_figures.h"

#include <gtest/gtest.h>

#include "stats/report.h"
#include "tests/dated_lines.h"
#include "tests/plain_reading.h"
#include "tests/scratch.h"
#include "tests/written_lines.h"
#include "tests/zone_for_test.h"

namespace {

struct Followed {
  LogFollower follower;
  LiveFigures live;
  DatedWindows dated;
};

// The window's form and latest opponent as a plain reading of the log finds them, from line
// `first` to line `last`.
void plain_form(const std::string& stored, const OverlaySelection& chosen, std::int64_t first,
                std::int64_t last, std::string& form, Opponent& latest) {
  const std::vector<LineFields> lines = plain_lines(stored);
  form.clear();
  latest = Opponent::no_name;
  for (std::size_t i = static_cast<std::size_t>(first - 1);
       i < lines.size() && static_cast<std::int64_t>(i) < last; ++i) {
    const LineFields& f = lines[i];
    if (!is_match(f) || (chosen.own != Own::all && f.own != chosen.own)) continue;
    latest = f.opponent;
    if (chosen.opponent == Opponent::no_name || f.opponent == chosen.opponent) {
      form += f.outcome == Outcome::win ? 'W' : 'L';
    }
  }
  if (form.size() > static_cast<std::size_t>(chosen.form)) form.erase(0, form.size() - chosen.form);
}

// The session and today are the lines from `session_from` and from the first to `last_dated`,
// as the facts date them.
void expect_plain_figures(const Followed& log, const std::filesystem::path& path,
                          std::int64_t session_from, std::int64_t last_dated,
                          const std::vector<std::int64_t>& counts) {
  const std::string stored = read_file(path);
  const std::int64_t lines = plain_line_count(stored);
  ScoreFile file;
  ASSERT_TRUE(open_score_file(file, path.string(), false));
  for (char own_letter = 'a'; own_letter <= 'l'; ++own_letter) {
    const Own own{own_letter};
    for (char opponent_letter : {letter_of(Opponent::no_name), 'a', 'b', 'k'}) {
      const Opponent opponent{opponent_letter};
      for (LiveWindow window :
           {LiveWindow{LiveSpan::whole, 0}, LiveWindow{LiveSpan::session, 0},
            LiveWindow{LiveSpan::today, 0}, LiveWindow{LiveSpan::latest, 3},
            LiveWindow{LiveSpan::latest, 40}, LiveWindow{LiveSpan::latest, 1000000}}) {
        for (std::int64_t count : counts) {
          const OverlaySelection chosen{own, opponent, window, count};
          const std::string what =
              std::string("own ") + own_letter + ", opponent " + opponent_letter + ", window " +
              std::to_string(static_cast<int>(window.span)) + " " + std::to_string(window.latest) +
              ", count " + std::to_string(count);
          OverlayFigures figures;
          ASSERT_TRUE(build_overlay_figures(log.live, log.dated, unfinished_line(log.follower),
                                            path.string(), chosen, figures))
              << what;
          std::int64_t first = 1;
          std::int64_t last = lines;
          LogWindow read_window;
          if (is_dated(window.span)) {
            first = window.span == LiveSpan::session ? session_from : 1;
            last = last_dated;
            read_window = {std::nullopt, first, last};
          } else if (window.span == LiveSpan::latest) {
            first = std::max<std::int64_t>(1, lines - window.latest + 1);
            read_window.latest = window.latest;
          }
          ReportFigures report;
          ASSERT_TRUE(build_report_figures(file, own, read_window, report));
          const Tally& tally =
              opponent == Opponent::no_name
                  ? report.total
                  : report.against[static_cast<std::size_t>(roster_index(opponent))].tally;
          const Runs& runs =
              opponent == Opponent::no_name
                  ? report.runs
                  : report.against[static_cast<std::size_t>(roster_index(opponent))].runs;
          EXPECT_EQ(figures.tally, tally) << what;
          EXPECT_EQ(figures.runs.current, runs.current) << what;
          EXPECT_EQ(figures.runs.current_won, runs.current_won) << what;
          std::string form;
          Opponent latest;
          plain_form(stored, chosen, first, last, form, latest);
          const std::string json = overlay_json(figures, chosen);
          EXPECT_NE(json.find("\"form\": \"" + form + "\""), std::string::npos) << what << json;
          EXPECT_EQ(figures.latest_opponent, latest) << what;
        }
      }
    }
  }
}

TEST(OverlayFigures, AreTheReportsAndThePlainReadingsOfEveryWindow) {
  Scratch scratch;
  scratch.write_log(varied_lines(1, 30));
  Followed log;
  ASSERT_TRUE(start_live_figures(log.live, log.follower, scratch.log_path().string()).status);
  write_file(scratch.log_path(), scratch.read_log() + varied_lines(31, 75) + "memo\r\n" +
                                     match_line(77, Own{'a'}, Opponent{'k'}, true) +
                                     match_line(78, Own{'a'}, Opponent{'k'}, false).substr(0, 30));
  ASSERT_TRUE(follow_live_figures(log.live, log.follower).status);
  // Every match dated on one day, a match a minute, with five hours between the first 30 and
  // the rest: the session began behind them. The last line has no line end yet, and is counted
  // as every reading counts it, but by date: it has none.
  constexpr std::int64_t START = 1798160400;  // 2026-12-25T01:00:00Z
  std::map<std::int64_t, FactTime> dates;
  for (std::int64_t n = 1; n <= 77; ++n) {
    if (n != 76) dates[n] = {START + n * 60 + (n > 30 ? 5 * 3600 : 0), 0};
  }
  write_file(facts_path(scratch.log_path().string()), facts_for(scratch.read_log(), dates));
  ZoneForTest utc("UTC0");
  ASSERT_TRUE(count_dated_windows(log.dated, scratch.log_path().string(), START + 7 * 3600));
  ASSERT_EQ(log.dated.session.chosen.lines.first, 31);
  expect_plain_figures(log, scratch.log_path(), 31, 77, {1, 10, MOST_OVERLAY_FORM});
}

// Against an opponent met only long ago, the lines kept in memory hold too few of the matches:
// the form is read from the log, and is the same.
TEST(OverlayFigures, AWindowOlderThanTheLinesKeptIsReadFromTheLog) {
  Scratch scratch;
  std::string stored = match_line(1, Own{'a'}, Opponent{'k'}, true) +
                       match_line(2, Own{'a'}, Opponent{'k'}, false) +
                       match_line(3, Own{'b'}, Opponent{'k'}, true);
  for (std::int64_t n = 4; n < 4 + static_cast<std::int64_t>(RECENT_LINES); ++n) {
    stored += match_line(n, Own{'c'}, Opponent{'d'}, n % 2 == 0);
  }
  scratch.write_log(stored);
  Followed log;
  ASSERT_TRUE(start_live_figures(log.live, log.follower, scratch.log_path().string()).status);
  for (const auto& [own, opponent, form, latest] :
       {std::tuple{Own{'a'}, Opponent{'k'}, "WL", Opponent{'k'}},
        std::tuple{Own::all, Opponent{'k'}, "WLW", Opponent{'d'}},
        std::tuple{Own{'b'}, Opponent::no_name, "W", Opponent{'k'}},
        std::tuple{Own{'a'}, Opponent{'d'}, "", Opponent{'k'}}}) {
    const OverlaySelection chosen{own, opponent, LiveWindow{LiveSpan::whole, 0}, 10};
    OverlayFigures figures;
    ASSERT_TRUE(build_overlay_figures(log.live, log.dated, unfinished_line(log.follower),
                                      scratch.log_path().string(), chosen, figures));
    const std::string json = overlay_json(figures, chosen);
    EXPECT_NE(json.find(std::string("\"form\": \"") + form + "\""), std::string::npos) << json;
    EXPECT_EQ(figures.latest_opponent, latest) << letter_of(own) << letter_of(opponent);
  }
}

TEST(OverlayFigures, AsJson) {
  OverlayFigures figures;
  figures.tally = {12, 7};
  figures.runs.current = {17, 19, 3};
  figures.runs.current_won = true;
  for (bool won : {false, true, true, false, true, true, true}) add_to_form(figures.form, won);
  figures.latest_opponent = Opponent{'c'};
  figures.session_tally = {0, 1};
  figures.session_runs.current = {19, 19, 1};
  EXPECT_EQ(overlay_json(figures, {Own{'a'}, Opponent{'b'}, {}, 5}),
            "{\"own\": \"霊夢\", \"opponent\": \"魔理沙\", \"wins\": 12, \"losses\": 7, "
            "\"rate\": \"63.16\", \"run\": {\"outcome\": \"win\", \"length\": 3}, \"form\": "
            "\"WLWWW\", \"latest_opponent\": \"咲夜\", \"session\": {\"wins\": 0, \"losses\": 1, "
            "\"rate\": \"0.00\", \"run\": {\"outcome\": \"loss\", \"length\": 1}}}\n");
  EXPECT_EQ(overlay_json(OverlayFigures{}, {Own::all, Opponent::no_name, {}, 10}),
            "{\"own\": \"all\", \"opponent\": null, \"wins\": 0, \"losses\": 0, \"rate\": null, "
            "\"run\": null, \"form\": \"\", \"latest_opponent\": null, \"session\": {\"wins\": 0, "
            "\"losses\": 0, \"rate\": null, \"run\": null}}\n");
}

}  // namespace
