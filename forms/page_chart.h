// The page's matchup chart: own characters by opponents, each cell coloured by its rate, with
// the totals, the selected character's row and column outlined, and the legend.
#pragma once

#include <string>

#include "stats/matrix_figures.h"

/// The chart of `matrix` as an SVG element, the row and column of `selection` marked.
void page_chart(std::string& out, const MatrixFigures& matrix, Own selection);
