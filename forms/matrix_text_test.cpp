// The matrix fitted to a terminal's width: the layouts it steps through, the rows and columns it
// leaves out, and at any width no line past it.
#include "forms/matrix_text.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/shift_jis.h"

namespace {

MatrixFigures figures_of(std::initializer_list<std::tuple<char, char, Tally>> met) {
  MatrixFigures f;
  for (const auto& [own, opponent, t] : met) {
    const auto o = static_cast<std::size_t>(own - 'a');
    const auto p = static_cast<std::size_t>(opponent - 'a');
    f.cells[o][p] = t;
    for (Tally* sum : {&f.own_totals[o], &f.opponent_totals[p], &f.total}) {
      sum->wins += t.wins;
      sum->losses += t.losses;
    }
  }
  return f;
}

std::string shown(const MatrixFigures& f, int width, bool all = false) {
  return readable(matrix_text(f, {false, width, all}));
}

// Three own characters against five opponents: at 80 columns the names fit over the columns;
// at 40 letters stand over them, with a legend, and the rates drop their decimals; at 24 the
// rows have letters too and the columns go in two blocks.
const MatrixFigures SMALL = figures_of({{'a', 'b', {12, 3}},
                                        {'a', 'c', {2, 9}},
                                        {'a', 'k', {1, 0}},
                                        {'b', 'e', {5, 5}},
                                        {'b', 'a', {0, 4}},
                                        {'h', 'k', {7, 2}}});

TEST(MatrixText, FitsEightyColumnsWithNames) {
  EXPECT_EQ(shown(SMALL, 80),
            "対象 全試合中 50試合\n"
            "         霊夢  魔理沙    咲夜  パチュリー     美鈴    合計\n"
            "霊夢             12-3     2-9                  1-0   15-12\n"
            "               80.00%  18.18%              100.00%  55.56%\n"
            "魔理沙    0-4                         5-5              5-9\n"
            "        0.00%                      50.00%           35.71%\n"
            "幽々子                                         7-2     7-2\n"
            "                                            77.78%  77.78%\n"
            "合計      0-4    12-3     2-9         5-5      8-2   27-23\n"
            "        0.00%  80.00%  18.18%      50.00%   80.00%  54.00%\n");
}

TEST(MatrixText, NarrowerTakesLettersWithALegendAndWholePercent) {
  EXPECT_EQ(shown(SMALL, 40),
            "対象 全試合中 50試合\n"
            "a:霊夢 b:魔理沙 c:咲夜 e:パチュリー\n"
            "k:美鈴\n"
            "         a    b   c   e    k  合計\n"
            "霊夢       12-3 2-9      1-0 15-12\n"
            "            80% 18%     100%   56%\n"
            "魔理沙 0-4          5-5        5-9\n"
            "        0%          50%        36%\n"
            "幽々子                   7-2   7-2\n"
            "                         78%   78%\n"
            "合計   0-4 12-3 2-9 5-5  8-2 27-23\n"
            "        0%  80% 18% 50%  80%   54%\n");
}

// Letters beside the rows too, and the columns in blocks once even that is too wide.
TEST(MatrixText, NarrowerStillPutsTheColumnsInBlocks) {
  EXPECT_EQ(shown(SMALL, 24),
            "対象 全試合中 50試合\n"
            "a:霊夢 b:魔理沙 c:咲夜\n"
            "e:パチュリー h:幽々子\n"
            "k:美鈴\n"
            "       a    b   c   e\n"
            "a        12-3 2-9    \n"
            "          80% 18%    \n"
            "b    0-4          5-5\n"
            "      0%          50%\n"
            "h                    \n"
            "                     \n"
            "合計 0-4 12-3 2-9 5-5\n"
            "      0%  80% 18% 50%\n"
            "\n"
            "        k  合計\n"
            "a     1-0 15-12\n"
            "     100%   56%\n"
            "b           5-9\n"
            "            36%\n"
            "h     7-2   7-2\n"
            "      78%   78%\n"
            "合計  8-2 27-23\n"
            "      80%   54%\n");
}

// With --all, the characters without a match keep their rows and columns; an empty log says
// so rather than drawing an empty table.
TEST(MatrixText, AllKeepsEveryRowAndColumnAndAnEmptyLogSaysSo) {
  const std::string all = shown(SMALL, 120, true);
  for (const char* name : {"\n咲夜 ", "\n美鈴 ", "  アリス  "}) {
    EXPECT_NE(all.find(name), std::string::npos) << name << "\n" << all;
  }
  EXPECT_EQ(shown(SMALL, 120).find("\n咲夜 "), std::string::npos);
  EXPECT_EQ(shown(MatrixFigures{}, 80), "対象 全試合中 0試合\n試合がありません\n");
}

// The colour escape in front of each coloured cell, by the cell's figures as shown.
std::map<std::string, std::string> colours_by_figures(const std::string& text) {
  std::map<std::string, std::string> colours;
  for (std::size_t at = 0; (at = text.find("\x1b[48;5;", at)) != std::string::npos;) {
    const std::size_t code_end = text.find('m', at) + 1;
    const std::size_t cell_end = text.find('\x1b', code_end);
    std::string figures = text.substr(code_end, cell_end - code_end);
    figures.erase(0, figures.find_first_not_of(' '));
    colours[figures] = text.substr(at, code_end - at);
    at = cell_end;
  }
  return colours;
}

// Five matches are enough for a cell's own colour: a 5-0 takes the second step of the won side
// in ink, where a 4-0 is faded to the palest step with grey figures.
TEST(MatrixText, FiveMatchesAreNoLongerFaded) {
  const MatrixFigures f = figures_of({{'a', 'b', {5, 0}}, {'a', 'c', {0, 4}}, {'b', 'c', {4, 0}}});
  const std::map<std::string, std::string> colours =
      colours_by_figures(matrix_text(f, {true, 120, false}));
  EXPECT_EQ(colours.at("5-0"), "\x1b[48;5;74;38;5;16m");
  EXPECT_EQ(colours.at("4-0"), "\x1b[48;5;153;38;5;242m");
  EXPECT_EQ(colours.at("0-4"), "\x1b[48;5;223;38;5;242m");
}

// Any figures at any width: no line reaches the last column, and every cell's figures are
// shown; the colours' escapes take no room on the screen.
TEST(MatrixText, NoLineReachesTheLastColumn) {
  std::mt19937 random(80);
  for (int round = 0; round < 200; ++round) {
    MatrixFigures f;
    const int scale = 1 << (random() % 20);
    for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
      for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
        if (random() % 3 != 0) continue;
        const Tally t{static_cast<std::int64_t>(random() % static_cast<unsigned>(scale)),
                      static_cast<std::int64_t>(random() % static_cast<unsigned>(scale)) + 1};
        f.cells[own][opponent] = t;
        for (Tally* sum : {&f.own_totals[own], &f.opponent_totals[opponent], &f.total}) {
          sum->wins += t.wins;
          sum->losses += t.losses;
        }
      }
    }
    const int width = 34 + static_cast<int>(random() % 160);
    const std::string text = matrix_text(f, {round % 2 == 0, width, round % 5 == 0});
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\x1b') {
        i = text.find('m', i);
        continue;
      }
      plain += text[i];
    }
    std::size_t line_start = 0;
    for (std::size_t end; (end = plain.find('\n', line_start)) != std::string::npos;
         line_start = end + 1) {
      ASSERT_LT(end - line_start, static_cast<std::size_t>(width))
          << "width " << width << ":\n"
          << readable(plain.substr(line_start, end - line_start));
    }
    for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
      for (const Tally& t : f.cells[own]) {
        if (t.matches() == 0) continue;
        std::string figures = " ";
        figures += std::to_string(t.wins);
        figures += '-';
        figures += std::to_string(t.losses);
        EXPECT_NE(plain.find(figures), std::string::npos);
      }
    }
  }
}

}  // namespace
