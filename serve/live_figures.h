// The figures `matchup serve` keeps while it follows the log: the report of every selection over
// the whole log, and the fields of the latest lines for "the last N", so that one appended line
// costs a few additions and no reading of the log. The windows chosen by date (the session,
// today) are serve/dated_windows'.
//
// Every figure here is the one the command line's report gives for the same lines: the tests
// compare the two documents byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "log/line_fields.h"
#include "log/log_follower.h"
#include "stats/report.h"

/// How many of the latest lines are kept for windows of the last N; a longer window is read
/// from the log itself. Three bytes a line: the memory stays the same however long the log.
inline constexpr std::size_t RECENT_LINES = 100000;

/// One report per selection: the roster in order, then all characters.
using SelectionFigures = std::array<ReportFigures, ROSTER_SIZE + 1>;

/// Which lines a live figure covers: the session and today are chosen by the facts beside the
/// log (serve/dated_windows.h).
enum class LiveSpan { whole, session, latest, today };

struct LiveWindow {
  LiveSpan span = LiveSpan::whole;
  std::int64_t latest = 0;  ///< for LiveSpan::latest: the count, as `--last` takes it
  bool operator==(const LiveWindow&) const = default;
};

struct LiveFigures {
  std::int64_t lines = 0;  ///< lines taken in, each ended by a line end
  SelectionFigures whole;
  /// The fields of the latest lines taken in, oldest first from recent_start.
  std::vector<LineFields> recent = std::vector<LineFields>(RECENT_LINES);
  std::size_t recent_start = 0;
  std::size_t recent_count = 0;
  /// The latest match line, for the text files; none before the first.
  std::optional<LineFields> last_match;
};

/// Opens the log at `path` and takes it in whole.
FollowResult start_live_figures(LiveFigures& live, LogFollower& follower, std::string path,
                                FollowOptions options = {});

/// Looks at the log once and takes in what changed: the lines appended, or the whole log again.
/// On a failure the figures are not the log's (what was taken in since the log was last read
/// whole): the next look reads it whole again.
FollowResult follow_live_figures(LiveFigures& live, LogFollower& follower);

/// The fields of line `line` of the log, among the latest RECENT_LINES taken in; none for a line
/// older, or not taken in.
std::optional<LineFields> recent_line(const LiveFigures& live, std::int64_t line);

/// Forgets every line.
void reset_live_figures(LiveFigures& live);

/// Takes in the next line of the log, which ended with a line end.
void add_live_line(LiveFigures& live, const LineFields& fields);

/// The report of `selection` over `window` (the whole log or its latest lines), with `pending`, a
/// last line without a line end that every reading counts, taken in too. None when the window
/// reaches past the lines kept, or is chosen by date: the caller reads the log for it.
std::optional<ReportFigures> live_report(const LiveFigures& live, Own selection, LiveWindow window,
                                         const std::optional<LineFields>& pending);

/// The report figures of `selection` with one more line, at log position `line`, taken in.
void add_report_line(ReportFigures& figures, const LineFields& fields, std::int64_t line);

/// The figures of `selection` (a character, or Own::all) among `figures`.
const ReportFigures& selection_figures(const SelectionFigures& figures, Own selection);

/// Every selection's figures emptied, over a window of the latest `latest` lines (none: all).
void clear_selection_figures(SelectionFigures& figures, std::optional<std::int64_t> latest);

/// The line at log position `line` taken into every selection it counts for.
void add_to_selections(SelectionFigures& figures, const LineFields& fields, std::int64_t line);
