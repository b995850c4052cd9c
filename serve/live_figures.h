// The figures `matchup serve` keeps while it follows the log: the report of every selection over
// the whole log and over the session, and the fields of the latest lines for "the last N", so
// that one appended line costs a few additions and no reading of the log.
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

/// Which lines a live figure covers.
enum class LiveSpan { whole, session, latest };

struct LiveWindow {
  LiveSpan span = LiveSpan::whole;
  std::int64_t latest = 0;  ///< for LiveSpan::latest: the count, as `--last` takes it
  bool operator==(const LiveWindow&) const = default;
};

struct LiveFigures {
  std::int64_t lines = 0;  ///< lines taken in, each ended by a line end
  SelectionFigures whole;
  /// The session: the lines from session_from on. Starts behind the lines already in the log.
  std::int64_t session_from = 1;
  SelectionFigures session;
  /// The fields of the latest lines taken in, oldest first from recent_start.
  std::vector<LineFields> recent = std::vector<LineFields>(RECENT_LINES);
  std::size_t recent_start = 0;
  std::size_t recent_count = 0;
  /// The latest match line, for the text files; none before the first.
  std::optional<LineFields> last_match;
};

/// Opens the log at `path` and takes it in whole, the session starting behind its lines.
FollowResult start_live_figures(LiveFigures& live, LogFollower& follower, std::string path,
                                FollowOptions options = {});

/// Looks at the log once and takes in what changed: the lines appended, or the whole log again.
/// On a failure the figures are not the log's (what was taken in since the log was last read
/// whole): the next look reads it whole again.
FollowResult follow_live_figures(LiveFigures& live, LogFollower& follower);

/// Forgets every line, keeping where the session starts.
void reset_live_figures(LiveFigures& live);

/// Takes in the next line of the log, which ended with a line end.
void add_live_line(LiveFigures& live, const LineFields& fields);

/// Starts a new session behind the lines taken in so far. A last line still without its line
/// end belongs to it, as it does to every window of the latest lines.
void start_session(LiveFigures& live);

/// The report of `selection` over `window`, with `pending`, a last line without a line end that
/// every reading counts, taken in too. None when the window reaches past the lines kept: the
/// caller reads the log for it.
std::optional<ReportFigures> live_report(const LiveFigures& live, Own selection, LiveWindow window,
                                         const std::optional<LineFields>& pending);

/// The report figures of `selection` with one more line, at log position `line`, taken in.
void add_report_line(ReportFigures& figures, const LineFields& fields, std::int64_t line);
