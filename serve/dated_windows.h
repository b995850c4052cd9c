// The windows serve chooses by the facts beside the log: the latest session (runs of matches
// less than the gap apart, split at the player's session marks) and today, by the local
// calendar. Counted anew, every selection in one reading, whenever the log, the facts file or the
// local day changes, as `matchup report --session` and `--today` count them: the facts follow
// their own file, which a record writes just after the log, so a look at the log alone could meet
// a match whose date is not written yet.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "log/file.h"
#include "serve/live_figures.h"
#include "stats/selection.h"

/// One window: the report of every selection, and what was chosen.
struct DatedWindow {
  SelectionFigures figures;
  Chosen chosen;
  /// The session begun by a mark that no match has followed yet: the session then holds no
  /// line, and began at the mark.
  std::optional<FactTime> begun;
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
};

/// Whether the windows must be counted again though the log is as it was: the facts file or
/// the local day moved since they were.
bool dated_windows_stale(const DatedWindows& windows, const std::string& log_path, std::time_t now);

/// Counts both windows from the log at `log_path` and the facts beside it as they are at
/// `now`; a read failure when either could not be read, the windows then empty, with it.
LogStatus count_dated_windows(DatedWindows& windows, const std::string& log_path, std::time_t now);

/// Whether `span` is chosen by the facts: the session or today.
constexpr bool is_dated(LiveSpan span) {
  return span == LiveSpan::session || span == LiveSpan::today;
}

/// The window of `span` (LiveSpan::session or LiveSpan::today).
const DatedWindow& dated_window(const DatedWindows& windows, LiveSpan span);
