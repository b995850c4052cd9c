// The figures behind the matrix, whatever form it is shown in: every own character against
// every opponent, with the totals of its rows and columns.
#pragma once

#include <array>

#include "log/line_reader.h"
#include "stats/selection.h"
#include "stats/tally.h"

/// The matrix: every own character against every opponent, and the totals of its rows and
/// columns. Lines whose own character has no name belong to no row and are left out.
struct MatrixFigures {
  LogWindow window;
  ChoiceMade choice;  ///< what was chosen by the facts beside the log, if anything
  std::array<TallyTable, ROSTER_SIZE> cells{};  ///< [own][opponent]
  TallyTable own_totals{};                      ///< per own character, over every opponent
  TallyTable opponent_totals{};                 ///< per opponent, over every own character
  Tally total;
};

/// Tallies every line of `window`, in parts at once (tally_log); false when the log could not
/// be read, and then `figures` holds nothing that may be shown.
/// With `chosen`, the lines it chose alone, and what it chose said in the figures.
LogStatus build_matrix_figures(const ScoreFile& file, LogWindow window, MatrixFigures& figures,
                               const Chosen* chosen = nullptr);

/// The matrix of a table counted by tally_lines, as build_matrix_figures makes it.
void matrix_from_table(const MatchTable& table, LogWindow window, MatrixFigures& figures);
