// The matrix as text for people: own characters by rows, opponents by columns, wins-losses
// above each rate. Into a file or a pipe, the whole table of every pairing; on a terminal,
// fitted to its width.
#pragma once

#include <optional>
#include <string>

#include "stats/matrix_figures.h"
#include "words/report_words.h"

struct MatrixLayout {
  /// Each cell's background follows its rate on a blue (won) to orange (lost) scale, which
  /// colour-blind readers tell apart as well as others, stronger the more matches it rests on.
  bool colour = false;
  /// The terminal's columns: the table is fitted within them, leaving out the rows and columns
  /// of characters without a match. None: the whole table at its full width.
  std::optional<int> width;
  /// With a width, every row and column all the same.
  bool all = false;
};

/// The matrix in Shift_JIS, under the window line. Fitted to a width, it takes the first of
/// these that fits: names over the columns; letters over them with a legend line; rates in
/// whole percent rather than with two decimals; letters beside the rows too; and then the
/// columns in blocks one under the other, each with the rows again.
std::string matrix_text(const MatrixFigures& figures, const MatrixLayout& layout);
