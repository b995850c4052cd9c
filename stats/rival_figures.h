// The report per rival: the matches against each person named with `record --vs`, for one own
// character or all, counted as the report counts its matches; the rivals are the facts file's,
// read alongside the log (log/line_dates.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "log/line_dates.h"
#include "log/line_reader.h"
#include "stats/selection.h"
#include "stats/standings.h"
#include "stats/tally.h"

struct RivalRow {
  std::string name;  ///< UTF-8, as recorded
  Tally tally;
};

struct RivalFigures {
  Own selection = Own::all;
  LogWindow window;
  Tally total;                   ///< every match counted, with a rival or without
  std::vector<RivalRow> rivals;  ///< the most matches first, then by name's bytes
  Tally no_rival;                ///< matches whose record names no rival, or that have no record
  std::int64_t undated = 0;      ///< of those, the matches with no record at all
  std::int64_t least_matches = DEFAULT_LEAST_MATCHES;
  ChoiceMade choice;  ///< what was chosen by the facts beside the log, if anything
};

/// The tallies of the rivals in `figures`' order, as rank_opponents takes them.
std::vector<Tally> rival_tallies(const RivalFigures& figures);

/// Reads `window` of the log once (or, with `chosen`, the lines it chose, as choose_lines chose
/// them from the same window), each match counted under the rival of its line in `dates`
/// (read_line_dates of the same log); a read failure when the log could not be read, and then
/// `figures` holds nothing that may be shown.
LogStatus build_rival_figures(const ScoreFile& file, const LineDates& dates, Own selection,
                              LogWindow window, RivalFigures& figures,
                              const Chosen* chosen = nullptr);
