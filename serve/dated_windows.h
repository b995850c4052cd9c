// The windows serve chooses by the facts beside the log: the latest session (runs of matches
// less than the gap apart, split at the player's session marks) and today, by the local
// calendar, every selection's report of each, as `matchup report --session` and `--today` count
// them.
//
// Counted whole at the start, then taken forward: a line appended to the log (undated until its
// record comes) and a record appended to the facts file for a line after the last one dated
// cost a few additions, the figures the same as a count anew would give. The facts follow their
// own file, which a record writes just after the log, so a look at the log alone can meet a match
// whose date is not written yet: it is undated until a later look meets its record. Anything
// else counts both windows anew from the files: the log cut, rewritten or replaced, a line
// without its line end at its end, the facts file edited or replaced, a session mark made or
// taken back, a record that is not for the next lines in order (the facts re-aligned after a
// hand edit, until `matchup check --fix` writes them in order), a record for a line older than
// the latest lines kept (serve/live_figures.h), and the local day moving on.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "log/facts_follower.h"
#include "log/file.h"
#include "log/log_follower.h"
#include "serve/live_figures.h"
#include "stats/selection.h"

/// One window: the report of every selection, and what was chosen.
struct DatedWindow {
  SelectionFigures figures;
  Chosen chosen;
};

/// What taking the windows forward needs besides the windows themselves.
struct DatedFollowing {
  std::int64_t lines = 0;       ///< the log's lines taken in
  std::int64_t last_dated = 0;  ///< the last line a record dates; 0 for none
  /// The fingerprints of the undated lines behind it, of the latest RECENT_LINES at most:
  /// tail[0] is line tail_first's.
  std::vector<std::uint32_t> tail;
  std::int64_t tail_first = 1;
  std::vector<FactTime> marks;  ///< by their instants
  std::size_t marks_fired = 0;  ///< those before a dated line: the earliest ones
  std::int64_t sessions = 0;    ///< of matches, the one begun by a mark left out
  Session last;                 ///< the latest of those
  std::int64_t day_from = 0;    ///< today's first instant
  std::int64_t day_before = 0;  ///< tomorrow's
  FactsFollower facts;
};

struct DatedWindows {
  DatedWindow session;
  DatedWindow today;
  bool counted = false;
  /// Why the last counting failed (the facts file refused, a read error): the windows then
  /// hold nothing, and say why.
  LogStatus status;
  std::optional<FileState> facts;  ///< the facts file as last counted; none when there was none
  std::int64_t day = 0;            ///< the local day `today` was counted for
  /// Whether the windows are taken forward from the last count: both files read, every record
  /// at its own line, the local day known.
  bool followed = false;
  DatedFollowing following;
};

/// What a look at the files did to the windows.
enum class DatedLook {
  unchanged,
  taken_in,  ///< the new lines and records added to the windows
  counted,   ///< both windows counted anew from the files
};

/// Whether the windows must be counted again though the log is as it was: the facts file or
/// the local day moved since they were.
bool dated_windows_stale(const DatedWindows& windows, const std::string& log_path, std::time_t now);

/// Counts both windows from the log at `log_path` and the facts beside it as they are at
/// `now`; a read failure when either could not be read, the windows then empty, with it.
LogStatus count_dated_windows(DatedWindows& windows, const std::string& log_path, std::time_t now);

/// Takes in what changed since the windows were last counted or taken forward: the lines the
/// look of `follower` (whose `change` it gave, into `live`) handed out, and what was appended to
/// the facts file, or everything again from the files as `count_dated_windows`, at `now`.
DatedLook follow_dated_windows(DatedWindows& windows, const std::string& log_path,
                               const LiveFigures& live, const LogFollower& follower,
                               LogChange change, std::time_t now);

/// Whether `span` is chosen by the facts: the session or today.
constexpr bool is_dated(LiveSpan span) {
  return span == LiveSpan::session || span == LiveSpan::today;
}

/// The window of `span` (LiveSpan::session or LiveSpan::today).
const DatedWindow& dated_window(const DatedWindows& windows, LiveSpan span);
