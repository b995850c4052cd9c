// The page's text for a small log, cell by cell.
#include "forms/report_html.h"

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

// Takes a test from the text of a log to the text of its page: the log is opened, counted into
// figures for one selection and window, then rendered.
class Page : public LogFolder {
 protected:
  std::string page_of(const std::string& log, Own selection, LogWindow window = {},
                      std::string_view name = "score.txt") {
    open_log(log);
    const auto figures = std::make_unique<PageFigures>();
    // EXPECT rather than ASSERT, since ASSERT returns without a value and so works only in a void
    // function. After a failure the page is still rendered.
    EXPECT_TRUE(build_page_figures(file_, selection, window, *figures));
    return report_html(*figures, name);
  }
};

// A character's name as the page shows it.
std::string name(CharacterCode auto code) {
  return std::string(roster_name(static_cast<std::size_t>(roster_index(code)), Encoding::utf8));
}

// The text of one cell of the chart, from its group to the group's end.
std::string cell_of(const std::string& page, Own own, Opponent opponent) {
  // The key has no closing quote, so it matches both a plain cell and a faded one, whose class is
  // "cell few".
  const std::string key = "<g class=\"cell";
  const std::string names =
      "data-own=\"" + name(own) + "\" data-opponent=\"" + name(opponent) + "\">";
  // The names stand after the class in the group's opening tag, so they are found first and the
  // group's start is then sought backwards. Without the early return, a search back from npos
  // would begin at the page's end and yield the last cell instead.
  const std::size_t at = page.find(names);
  if (at == std::string::npos) return "(none)";
  const std::size_t start = page.rfind(key, at);
  return page.substr(start, page.find("</g>", at) - start);
}

// The text of the total cell in an opponent's column.
std::string total_of(const std::string& page, Opponent opponent) {
  // A total belongs to no own character, so its data-own is empty and only the opponent tells the
  // columns apart. The search starts at the first total group, and any group tag will do for the
  // way back, since the nearest one before the names is the total's own.
  const std::size_t at = page.find("<g class=\"total");
  const std::size_t names =
      page.find("data-own=\"\" data-opponent=\"" + name(opponent) + "\">", at);
  if (at == std::string::npos || names == std::string::npos) return "(none)";
  const std::size_t start = page.rfind("<g ", names);
  return page.substr(start, page.find("</g>", names) - start);
}

TEST_F(Page, ShowsEachCellsFiguresFadedWhereFewAndBlankWhereNeverMet) {
  // Three matches against b stay below the threshold and eight against c pass it: 2 of 3 is
  // 66.67%, 5 of 8 is 62.50%. The six losses of k lie outside the selection, yet the chart must
  // still show them.
  const std::string page = page_of(wins_then_losses(Own{'a'}, Opponent{'b'}, 2, 1) +
                                       wins_then_losses(Own{'a'}, Opponent{'c'}, 5, 3) +
                                       wins_then_losses(Own{'k'}, Opponent{'a'}, 0, 6),
                                   Own{'a'});
  std::size_t cells = 0;
  for (std::size_t at = 0; (at = page.find("<g class=\"cell", at)) != std::string::npos; ++at) {
    ++cells;
  }
  // 121 is 11 own characters by 11 opponents: pairs that never met have a cell too.
  EXPECT_EQ(cells, 121u);
  const std::string few = cell_of(page, Own{'a'}, Opponent{'b'});
  EXPECT_NE(few.find("class=\"cell few\""), std::string::npos) << few;
  EXPECT_NE(few.find(">2-1</text>"), std::string::npos) << few;
  EXPECT_NE(few.find(">66.67%</text>"), std::string::npos) << few;
  const std::string enough = cell_of(page, Own{'a'}, Opponent{'c'});
  EXPECT_EQ(enough.find("few"), std::string::npos) << enough;
  EXPECT_NE(enough.find(">5-3</text>"), std::string::npos) << enough;
  EXPECT_NE(enough.find(">62.50%</text>"), std::string::npos) << enough;
  // Above 50% blue, below orange: a won 62.50% against c, k lost every match.
  const std::string lost = cell_of(page, Own{'k'}, Opponent{'a'});
  EXPECT_NE(lost.find("fill=\"#b35806\""), std::string::npos) << lost;
  EXPECT_NE(enough.find("fill=\"#"), std::string::npos);
  const std::string blank = cell_of(page, Own{'c'}, Opponent{'a'});
  EXPECT_EQ(blank.find("<text"), std::string::npos) << blank;
  // The bars for a: c (8 matches) before b (3), then the rest unmet.
  const std::size_t bars = page.find("<svg class=\"bars\"");
  // The bars are searched from their own start, because the summary and the chart stand before
  // them and show figures as well. Both positions are asserted before they are compared, since
  // npos is the largest value and a missing b would pass as coming after c.
  ASSERT_NE(bars, std::string::npos);
  const std::size_t against_c = page.find(">5-3  62.50%", bars);
  const std::size_t against_b = page.find(">2-1  66.67%", bars);
  ASSERT_NE(against_c, std::string::npos);
  ASSERT_NE(against_b, std::string::npos);
  EXPECT_LT(against_c, against_b);
  EXPECT_LT(against_b, page.find("未遭遇", bars));
  // The selection's matches run two wins, one loss, five wins, three losses, so the longest
  // winning run is 5.
  EXPECT_NE(page.find("最長連勝 5"), std::string::npos);
}

// A cell is faded below FEW_MATCHES matches and only there: the row of a holds one to six
// matches against one opponent each, and their totals as many.
TEST_F(Page, FadesTheCellsBelowTheThresholdAlone) {
  // The literal 5 and the counts of one to six below are chosen around this threshold, so a
  // changed constant stops the test here.
  ASSERT_EQ(FEW_MATCHES, 5);
  // One opponent for each number of matches. As no other own character plays, each column's total
  // equals its single cell and both can be held to the same expectations.
  constexpr std::array<Opponent, 6> OPPONENTS = {Opponent{'b'}, Opponent{'c'}, Opponent{'d'},
                                                 Opponent{'f'}, Opponent{'g'}, Opponent{'i'}};
  std::string log;
  for (int matches = 1; matches <= 6; ++matches) {
    // One loss and the rest wins: the first opponent gets 0-1, the fifth 4-1, the sixth 5-1.
    log += wins_then_losses(Own{'a'}, OPPONENTS[static_cast<std::size_t>(matches - 1)], matches - 1,
                            1);
  }
  const std::string page = page_of(log, Own{'a'});
  for (int matches = 1; matches <= 6; ++matches) {
    SCOPED_TRACE(testing::Message() << matches << " matches");
    const Opponent opponent = OPPONENTS[static_cast<std::size_t>(matches - 1)];
    // Four matches are the last faded count and five the first at full strength, so both sides of
    // the edge are covered.
    const bool few = matches < 5;
    for (const std::string& cell : {cell_of(page, Own{'a'}, opponent), total_of(page, opponent)}) {
      EXPECT_EQ(cell.find(" few\"") != std::string::npos, few) << cell;
      EXPECT_EQ(cell.find("fill-opacity=\"0.3\"") != std::string::npos, few) << cell;
      EXPECT_EQ(cell.find("fill=\"#6b6b6b\"") != std::string::npos, few) << cell;
      const std::string counts =
          std::string(">").append(std::to_string(matches - 1)).append("-1</text>");
      // This also catches a group that was not found: "(none)" would satisfy the three checks
      // above whenever no fading is expected, but it holds no counts.
      EXPECT_NE(cell.find(counts), std::string::npos) << cell;
    }
  }
}

TEST_F(Page, NamesTheLogAndWindowAndSaysWhenAllAreCounted) {
  // The window takes the latest 2 of 4 matches, and the log's name holds the four characters that
  // must be escaped in the title.
  const std::string page = page_of(wins_then_losses(Own{'a'}, Opponent{'b'}, 3, 1), Own::all, {2},
                                   "my <log> & \"score\".txt");
  EXPECT_NE(
      page.find(
          "<title>全キャラの勝敗・最新2試合 — my &lt;log&gt; &amp; &quot;score&quot;.txt</title>"),
      std::string::npos);
  EXPECT_NE(page.find("全キャラ (指定なし: 推移と相手別は全キャラで集計)"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"counted\">最新2試合中 2試合</span>"), std::string::npos);
  EXPECT_EQ(page.find("class=\"own\""), std::string::npos) << "a second line for all";
  EXPECT_NE(page.find("class=\"all\""), std::string::npos);
}

TEST_F(Page, OfAnEmptyLogSaysSo) {
  const std::string page = page_of("", Own{'c'});
  EXPECT_NE(page.find("試合がありません"), std::string::npos);
  // An empty log ends the page right after its message, before any drawing, but the document must
  // still be closed.
  EXPECT_EQ(page.find("<polyline"), std::string::npos);
  EXPECT_NE(page.find("</html>\n"), std::string::npos);
}

// Whatever the log, the page names nothing outside itself.
TEST_F(Page, ReferencesNothingOutsideItself) {
  // A fixed seed, so that a failure can be run again.
  std::mt19937 random(7);
  for (Own selection : {Own{'b'}, Own::all}) {
    const std::string rest = page_of(random_log(random), selection);
    // The bare slashes also catch an address with no scheme. Even a namespace declaration on an
    // svg element would fail here, and inline SVG in HTML needs none.
    for (std::string_view outside : {"http:", "https:", "//", "src=", "href=", "@import", "url(",
                                     "<script", "<link", "<img", "<iframe", "<object", "xlink:"}) {
      EXPECT_EQ(rest.find(outside), std::string::npos) << outside;
    }
  }
}

}  // namespace
