// The page's figures against the report's and the matrix's, read separately, and read in many
// parts against one reading and a recount.
#include "stats/page_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "log/score_file.h"
#include "tests/log_folder.h"
#include "tests/plain_reading.h"
#include "tests/written_lines.h"

namespace {

class PageFiguresAgreement : public LogFolder {};

// One reading for the page gives exactly what the report and the matrix give on their own,
// for every selection and window, on logs with hand-edited and broken lines.
TEST_F(PageFiguresAgreement, WithTheReportAndTheMatrix) {
  std::mt19937 random(2026);
  for (int round = 0; round < 12; ++round) {
    open_log(random_log(random));
    for (Own selection : {Own{'a'}, Own{'f'}, Own{'k'}, Own::all}) {
      for (std::optional<std::int64_t> latest :
           {std::optional<std::int64_t>{}, std::optional<std::int64_t>{0},
            std::optional<std::int64_t>{1}, std::optional<std::int64_t>{777}}) {
        SCOPED_TRACE(testing::Message() << "round " << round << " own " << letter_of(selection)
                                        << " last " << latest.value_or(-1));
        // The latest 777 within a range, so that ranges are met here too.
        const LogWindow window = latest == 777 ? LogWindow{latest, 100, 4000} : LogWindow{latest};
        const auto page = std::make_unique<PageFigures>();
        ASSERT_TRUE(build_page_figures(file_, selection, window, *page));
        ReportFigures report;
        MatrixFigures matrix;
        ASSERT_TRUE(build_report_figures(file_, selection, window, report));
        ASSERT_TRUE(build_matrix_figures(file_, window, matrix));
        EXPECT_EQ(page->total, report.total);
        EXPECT_EQ(form_text(page_form(*page), "W", "L"), form_text(report.form, "W", "L"));
        for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
          EXPECT_EQ(page->against[i], report.against[i].tally);
          EXPECT_EQ(page->matrix.cells[i], matrix.cells[i]);
        }
        EXPECT_EQ(page->matrix.own_totals, matrix.own_totals);
        EXPECT_EQ(page->matrix.opponent_totals, matrix.opponent_totals);
        EXPECT_EQ(page->matrix.total, matrix.total);
        // The trend of one character runs over that character's matches, and its longest runs
        // are the report's, ending at the same match; the trend of all over every match.
        const Trend& marked = selection == Own::all ? page->all : page->own;
        EXPECT_EQ(marked.matches, report.total.matches());
        EXPECT_EQ(page->runs.longest_win.length, report.runs.longest_win.length);
        EXPECT_EQ(page->runs.longest_loss.length, report.runs.longest_loss.length);
        EXPECT_EQ(page->runs.current.length, report.runs.current.length);
        ReportFigures all;
        ASSERT_TRUE(build_report_figures(file_, Own::all, window, all));
        EXPECT_EQ(page->all.matches, all.total.matches());
        if (selection == Own::all) {
          EXPECT_EQ(page->own.matches, 0);
        }
      }
    }
  }
}

// The moving rate of a series at each point against a recount over the window's matches:
// `own` for the selected character's series, which lies on the axis of all matches.
void expect_plain_trend(const std::vector<LineFields>& window_lines, const Trend& trend,
                        Own series) {
  std::vector<bool> outcomes;
  std::vector<std::int64_t> axis;  // where each of the series' matches lies among all
  std::int64_t all = 0;
  for (const LineFields& f : window_lines) {
    if (!is_match(f)) continue;
    ++all;
    if (series != Own::all && f.own != series) continue;
    outcomes.push_back(f.outcome == Outcome::win);
    axis.push_back(all);
  }
  ASSERT_EQ(trend.matches, static_cast<std::int64_t>(outcomes.size()));
  ASSERT_LE(trend.count, TREND_POINTS + 1);
  ASSERT_EQ(trend.count == 0, outcomes.empty());
  std::int64_t previous = 0;
  for (std::size_t i = 0; i < trend.count; ++i) {
    const TrendPoint& p = trend.points[i];
    const auto at = std::find(axis.begin(), axis.end(), p.match);
    ASSERT_NE(at, axis.end()) << "point " << i << " at no match of the series: " << p.match;
    const std::int64_t n = at - axis.begin() + 1;
    TrendPoint plain{p.match, 0, 0};
    for (std::int64_t k = std::max<std::int64_t>(0, n - TREND_WINDOW); k < n; ++k) {
      plain.wins += outcomes[static_cast<std::size_t>(k)];
      ++plain.matches;
    }
    EXPECT_EQ(p, plain) << "point " << i;
    EXPECT_LE(n - previous, 2 * trend.step) << "a gap before point " << i;
    previous = n;
  }
  if (!outcomes.empty()) {
    EXPECT_EQ(trend.points[trend.count - 1].match, axis.back());
  }
}

class PageInParts : public LogFolder {};

// Read in many small parts (64 bytes, 1 KiB: as many as there may be), the page has the figures
// and runs of one reading in one part, and every point of both trends is the moving rate at its
// match. The crafted logs put runs across parts, parts with no match of the selection and
// parts with fewer matches than the window.
TEST_F(PageInParts, AgreeWithOneReadingAndWithARecount) {
  std::mt19937 random(2027);
  std::vector<std::string> logs;
  for (int round = 0; round < 6; ++round) logs.push_back(random_log(random));
  logs.push_back(wins_then_losses(Own{'a'}, Opponent{'b'}, 120, 3) +
                 wins_then_losses(Own{'a'}, Opponent{'c'}, 200, 1) +
                 wins_then_losses(Own{'d'}, Opponent{'a'}, 5, 90) +
                 wins_then_losses(Own{'a'}, Opponent{'e'}, 2, 130));
  logs.push_back(wins_then_losses(Own{'b'}, Opponent{'c'}, 30, 10) +
                 wins_then_losses(Own{'c'}, Opponent{'d'}, 400, 400) +
                 wins_then_losses(Own{'b'}, Opponent{'a'}, 7, 25));
  std::string short_parts;
  for (int i = 0; i < 160; ++i) {
    short_parts +=
        wins_then_losses(code_of_index<Own>(random() % 3), Opponent{'b'}, random() % 2, 1);
    if (i % 7 == 0) short_parts += "\r\n";
  }
  logs.push_back(short_parts);
  for (std::size_t l = 0; l < logs.size(); ++l) {
    open_log(logs[l]);
    const std::vector<LineFields> lines = plain_lines(logs[l]);
    const std::int64_t line_count = plain_line_count(logs[l]);
    for (Own selection : {Own{'a'}, Own{'b'}, Own::all}) {
      for (std::optional<std::int64_t> latest :
           {std::optional<std::int64_t>{}, std::optional<std::int64_t>{1},
            std::optional<std::int64_t>{100}, std::optional<std::int64_t>{777}}) {
        const LogWindow window{latest};
        const auto one = std::make_unique<PageFigures>();
        ASSERT_TRUE(build_page_figures(file_, selection, window, *one, 0));
        const std::int64_t skip = latest ? std::max<std::int64_t>(0, line_count - *latest) : 0;
        const std::vector<LineFields> in_window(
            lines.begin() + std::min<std::int64_t>(skip, static_cast<std::int64_t>(lines.size())),
            lines.end());
        for (std::int64_t part_bytes : {std::int64_t{64}, std::int64_t{1024}}) {
          SCOPED_TRACE(testing::Message()
                       << "log " << l << " own " << letter_of(selection) << " last "
                       << latest.value_or(-1) << " parts of " << part_bytes);
          const auto parts = std::make_unique<PageFigures>();
          ASSERT_TRUE(build_page_figures(file_, selection, window, *parts, part_bytes));
          EXPECT_EQ(parts->total, one->total);
          EXPECT_EQ(parts->against, one->against);
          for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
            EXPECT_EQ(parts->matrix.cells[i], one->matrix.cells[i]);
          }
          EXPECT_EQ(parts->matrix.own_totals, one->matrix.own_totals);
          EXPECT_EQ(parts->matrix.opponent_totals, one->matrix.opponent_totals);
          EXPECT_EQ(parts->matrix.total, one->matrix.total);
          EXPECT_EQ(parts->runs, one->runs);
          expect_plain_trend(in_window, parts->all, Own::all);
          if (selection != Own::all) expect_plain_trend(in_window, parts->own, selection);
        }
        expect_plain_trend(in_window, one->all, Own::all);
      }
    }
  }
}

}  // namespace
