// The figures behind the command line's report, whatever form they are shown in, read in parts
// at once: per opponent and in total, with their runs and the form.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "log/line_reader.h"
#include "stats/matrix_figures.h"
#include "stats/recent_form.h"
#include "stats/runs.h"
#include "stats/selection.h"
#include "stats/standings.h"
#include "stats/tally.h"

struct OpponentFigures {
  Tally tally;
  Runs runs;  ///< of the matches against this opponent alone, at their lines
};

/// The report for one own character or all: per opponent, and over all of them. Counted as the
/// menu's report counts: every match line of the window whose own character is the selection
/// (for all: any own, one with no name included).
struct ReportFigures {
  Own selection = Own::all;
  LogWindow window;
  ChoiceMade choice;  ///< what was chosen by the facts beside the log, if anything
  Tally total;        ///< its matches are the ones the window line says were counted
  Runs runs;          ///< at the lines of the matches
  RecentForm form;
  std::array<OpponentFigures, ROSTER_SIZE> against{};
  /// How many matches an opponent needs to be named best or worst (rank_opponents).
  std::int64_t least_matches = DEFAULT_LEAST_MATCHES;
};

/// The tallies of `figures` against each opponent, as rank_opponents takes them.
TallyTable opponent_tallies(const ReportFigures& figures);

/// Reads the window once, in parts at once where each part has at least `part_bytes`
/// (read_in_parts; 0 reads in one part), with the same figures as one reading in log order;
/// a read failure when the log could not be read, and then `figures` holds nothing that may be
/// shown.
/// With `chosen`, the lines it chose alone, and what it chose said in the figures.
LogStatus build_report_figures(const ScoreFile& file, Own selection, LogWindow window,
                               ReportFigures& figures, std::int64_t part_bytes = PART_BYTES,
                               const Chosen* chosen = nullptr);

/// The words of the outcome in CSV and JSON.
constexpr std::string_view outcome_word(bool won) { return won ? "win" : "loss"; }
