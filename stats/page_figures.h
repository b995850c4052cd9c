// What the page shows, counted in one reading of the log: the selection's figures, the matrix,
// both trends and the selection's runs. Apart from the drawing (forms/report_html), so that how
// the figures are read and joined is one file and how they are drawn another.
#pragma once

#include "log/line_reader.h"
#include "stats/dated_figures.h"
#include "stats/recent_form.h"
#include "stats/report.h"
#include "stats/runs.h"
#include "stats/standings.h"
#include "stats/trend.h"

/// Everything the page shows, gathered in one reading of the log (in parts at once, joined in
/// log order). The selection's figures are the report's (per opponent, total, longest runs),
/// taken from the matrix's table and the runs of the trend, since counting the report a second
/// time would cost a quarter of the time.
struct PageFigures {
  Own selection = Own::all;
  LogWindow window;
  ChoiceMade choice;     ///< what was chosen by the facts beside the log, if anything
  TallyTable against{};  ///< the selection against each opponent
  Tally total;           ///< the selection over every opponent
  MatrixFigures matrix;
  Trend all;  ///< every match of the window, whoever played it
  Trend own;  ///< the selected character's matches; empty when all are selected
  Runs runs;  ///< of the selection's matches: of `own`, or of `all` when all are selected
  /// How many matches an opponent needs to be named best or worst (rank_opponents).
  std::int64_t least_matches = DEFAULT_LEAST_MATCHES;
  /// The selection's matches by day and by session, from the facts beside the log; empty
  /// without a facts file, which is then not read at all.
  DatedFigures dated;
  /// A read failure of the facts file (a folder in its place, a read error): the page is shown
  /// without its dates, and says so.
  LogStatus dates_read;
};

/// Reads the window once, in parts at once where each part has at least `part_bytes`
/// (read_in_parts; 0 reads in one part), and counts the selection's figures, the matrix and
/// both trends from it, each as its own command counts it and as one reading in log order
/// would, then the dates beside it (build_page_dates); a read failure when the log could not be
/// read. With `chosen`, the lines it chose alone, and what it chose said in the figures.
LogStatus build_page_figures(const ScoreFile& file, Own selection, LogWindow window,
                             PageFigures& figures, std::int64_t part_bytes = PART_BYTES,
                             const Chosen* chosen = nullptr);

/// The page's figures by date for the window's lines (those of `taken` alone, when given), with
/// the sessions `gap` seconds split, into figures.dated: nothing read without a facts file; a
/// facts file that cannot be read is kept in figures.dates_read, and the page is shown without.
void build_page_dates(const ScoreFile& file, LogWindow window, const LineSet* taken,
                      std::int64_t gap, PageFigures& figures);

/// The form of the selection, from the latest outcomes the trend of its matches keeps.
RecentForm page_form(const PageFigures& figures);
