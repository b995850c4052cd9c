// The page: the matchup chart, the trend of the win rate and the bars per opponent, as one
// self-contained HTML document in UTF-8 whose charts are inline SVG. It names nothing outside
// itself (no script, font, style sheet or image), so it opens from a folder with no network.
#pragma once

#include <string>
#include <string_view>

#include "log/line_reader.h"
#include "stats/report.h"
#include "stats/trend.h"

/// Cells with fewer matches than this are drawn faded: their rate says little yet.
inline constexpr std::int64_t FEW_MATCHES = 5;

/// Everything the page shows, gathered in one reading of the log.
struct PageFigures {
  ReportFigures report;  ///< the selection's report, for the bars and the streaks
  MatrixFigures matrix;
  Trend all;  ///< every match of the window, whoever played it
  Trend own;  ///< the selected character's matches; empty when all are selected
};

/// Reads the window once and counts the report, the matrix and both trends from it, each as
/// its own command counts it; false when the log could not be read.
bool build_page_figures(const ScoreFile& file, CharacterCode selection, LogWindow window,
                        PageFigures& figures);

/// The page for `figures`; `log_name` is the log's path as the title shows it, in UTF-8.
std::string report_html(const PageFigures& figures, std::string_view log_name);
