// The overlay's figures against the command line's reading of the same log: the tallies and runs
// are the report's, the form and the latest opponent those of the window's lines read plainly,
// for every selection, opponent and window, whether the lines are kept or must be read again.
#include "serve/overlay_figures.h"

#include <gtest/gtest.h>

#include "stats/report.h"
#include "tests/plain_reading.h"
#include "tests/scratch.h"
#include "tests/written_lines.h"

namespace {

struct Followed {
  LogFollower follower;
  LiveFigures live;
};

// The window's form and latest opponent as a plain reading of the log finds them.
void plain_form(const std::string& stored, const OverlaySelection& chosen, std::int64_t first,
                std::string& form, CharacterCode& latest) {
  const std::vector<LineFields> lines = plain_lines(stored);
  form.clear();
  latest = NO_NAME;
  for (std::size_t i = static_cast<std::size_t>(first - 1); i < lines.size(); ++i) {
    const LineFields& f = lines[i];
    if (!is_match(f) || (chosen.own != ALL_CHARACTERS && f.own != chosen.own)) continue;
    latest = f.opponent;
    if (chosen.opponent == NO_NAME || f.opponent == chosen.opponent) {
      form += f.outcome == WIN_CODE ? 'W' : 'L';
    }
  }
  if (form.size() > static_cast<std::size_t>(chosen.form)) form.erase(0, form.size() - chosen.form);
}

void expect_plain_figures(const Followed& log, const std::filesystem::path& path,
                          std::int64_t session_from, const std::vector<std::int64_t>& counts) {
  const std::string stored = read_file(path);
  const std::int64_t lines = plain_line_count(stored);
  ScoreFile file;
  ASSERT_TRUE(open_score_file(file, path.string(), false));
  for (char own = 'a'; own <= 'l'; ++own) {
    for (char opponent : {NO_NAME, 'a', 'b', 'k'}) {
      for (LiveWindow window : {LiveWindow{LiveSpan::whole, 0}, LiveWindow{LiveSpan::session, 0},
                                LiveWindow{LiveSpan::latest, 3}, LiveWindow{LiveSpan::latest, 40},
                                LiveWindow{LiveSpan::latest, 1000000}}) {
        for (std::int64_t count : counts) {
          const OverlaySelection chosen{own, opponent, window, count};
          const std::string what = std::string("own ") + own + ", opponent " + opponent +
                                   ", window " + std::to_string(static_cast<int>(window.span)) +
                                   " " + std::to_string(window.latest) + ", count " +
                                   std::to_string(count);
          OverlayFigures figures;
          ASSERT_TRUE(build_overlay_figures(log.live, unfinished_line(log.follower), path.string(),
                                            chosen, figures))
              << what;
          std::int64_t first = 1;
          LogWindow read_window;
          if (window.span == LiveSpan::session) {
            first = session_from;
            read_window.latest = lines - session_from + 1;
          } else if (window.span == LiveSpan::latest) {
            first = std::max<std::int64_t>(1, lines - window.latest + 1);
            read_window.latest = window.latest;
          }
          ReportFigures report;
          ASSERT_TRUE(build_report_figures(file, own, read_window, report));
          const Tally& tally =
              opponent == NO_NAME
                  ? report.total
                  : report.against[static_cast<std::size_t>(roster_index(opponent))].tally;
          const Runs& runs =
              opponent == NO_NAME
                  ? report.runs
                  : report.against[static_cast<std::size_t>(roster_index(opponent))].runs;
          EXPECT_EQ(figures.tally, tally) << what;
          EXPECT_EQ(figures.runs.current, runs.current) << what;
          EXPECT_EQ(figures.runs.current_won, runs.current_won) << what;
          std::string form;
          CharacterCode latest;
          plain_form(stored, chosen, first, form, latest);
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
                                     match_line(77, 'a', 'k', true) +
                                     match_line(78, 'a', 'k', false).substr(0, 30));
  ASSERT_TRUE(follow_live_figures(log.live, log.follower).status);
  // The session began behind the first 30 lines; the last line has no line end yet, and is
  // counted as every reading counts it.
  expect_plain_figures(log, scratch.log_path(), 31, {1, 10, MOST_OVERLAY_FORM});
}

// Against an opponent met only long ago, the lines kept in memory hold too few of the matches:
// the form is read from the log, and is the same.
TEST(OverlayFigures, AWindowOlderThanTheLinesKeptIsReadFromTheLog) {
  Scratch scratch;
  std::string stored = match_line(1, 'a', 'k', true) + match_line(2, 'a', 'k', false) +
                       match_line(3, 'b', 'k', true);
  for (std::int64_t n = 4; n < 4 + static_cast<std::int64_t>(RECENT_LINES); ++n) {
    stored += match_line(n, 'c', 'd', n % 2 == 0);
  }
  scratch.write_log(stored);
  Followed log;
  ASSERT_TRUE(start_live_figures(log.live, log.follower, scratch.log_path().string()).status);
  for (const auto& [own, opponent, form, latest] :
       {std::tuple{'a', 'k', "WL", 'k'}, std::tuple{'l', 'k', "WLW", 'd'},
        std::tuple{'b', NO_NAME, "W", 'k'}, std::tuple{'a', 'd', "", 'k'}}) {
    const OverlaySelection chosen{own, opponent, LiveWindow{LiveSpan::whole, 0}, 10};
    OverlayFigures figures;
    ASSERT_TRUE(build_overlay_figures(log.live, unfinished_line(log.follower),
                                      scratch.log_path().string(), chosen, figures));
    const std::string json = overlay_json(figures, chosen);
    EXPECT_NE(json.find(std::string("\"form\": \"") + form + "\""), std::string::npos) << json;
    EXPECT_EQ(figures.latest_opponent, latest) << own << opponent;
  }
}

TEST(OverlayFigures, AsJson) {
  OverlayFigures figures;
  figures.tally = {12, 7};
  figures.runs.current = {17, 19, 3};
  figures.runs.current_won = true;
  for (bool won : {false, true, true, false, true, true, true}) add_to_form(figures.form, won);
  figures.latest_opponent = 'c';
  figures.session_tally = {0, 1};
  figures.session_runs.current = {19, 19, 1};
  EXPECT_EQ(overlay_json(figures, {'a', 'b', {}, 5}),
            "{\"own\": \"霊夢\", \"opponent\": \"魔理沙\", \"wins\": 12, \"losses\": 7, "
            "\"rate\": \"63.16\", \"run\": {\"outcome\": \"win\", \"length\": 3}, \"form\": "
            "\"WLWWW\", \"latest_opponent\": \"咲夜\", \"session\": {\"wins\": 0, \"losses\": 1, "
            "\"rate\": \"0.00\", \"run\": {\"outcome\": \"loss\", \"length\": 1}}}\n");
  EXPECT_EQ(overlay_json(OverlayFigures{}, {ALL_CHARACTERS, NO_NAME, {}, 10}),
            "{\"own\": \"all\", \"opponent\": null, \"wins\": 0, \"losses\": 0, \"rate\": null, "
            "\"run\": null, \"form\": \"\", \"latest_opponent\": null, \"session\": {\"wins\": 0, "
            "\"losses\": 0, \"rate\": null, \"run\": null}}\n");
}

}  // namespace
