// The page: the matchup chart, the trend of the win rate and the bars per opponent, as one
// self-contained HTML document in UTF-8 whose charts are inline SVG. It names nothing outside
// itself (no script, font, style sheet or image), so it opens from a folder with no network.
#pragma once

#include <string>
#include <string_view>

#include "log/line_reader.h"
#include "stats/recent_form.h"
#include "stats/report.h"
#include "stats/standings.h"
#include "stats/trend.h"

/// Cells with fewer matches than this are drawn faded: their rate says little yet.
inline constexpr std::int64_t FEW_MATCHES = 5;

/// Everything the page shows, gathered in one reading of the log (in parts at once, joined in
/// log order). The selection's figures are the report's (per opponent, total, longest runs),
/// taken from the matrix's table and the runs of the trend, since counting the report a second
/// time would cost a quarter of the time.
struct PageFigures {
  CharacterCode selection = ALL_CHARACTERS;
  LogWindow window;
  TallyTable against{};  ///< the selection against each opponent
  Tally total;           ///< the selection over every opponent
  MatrixFigures matrix;
  Trend all;       ///< every match of the window, whoever played it
  Trend own;       ///< the selected character's matches; empty when all are selected
  TrendRuns runs;  ///< of the selection's matches: of `own`, or of `all` when all are selected
  /// How many matches an opponent needs to be named best or worst (rank_opponents).
  std::int64_t least_matches = DEFAULT_LEAST_MATCHES;
};

/// Reads the window once, in parts at once where each part has at least `part_bytes`
/// (read_in_parts; 0 reads in one part), and counts the selection's figures, the matrix and
/// both trends from it, each as its own command counts it and as one reading in log order
/// would; false when the log could not be read.
bool build_page_figures(const ScoreFile& file, CharacterCode selection, LogWindow window,
                        PageFigures& figures, std::int64_t part_bytes = PART_BYTES);

/// The form of the selection, from the latest outcomes the trend of its matches keeps.
RecentForm page_form(const PageFigures& figures);

/// The page for `figures`; `log_name` is the log's path as the title shows it, in UTF-8.
std::string report_html(const PageFigures& figures, std::string_view log_name);
