// What the overlay shows, from the figures serve keeps while it follows the log: one own
// character (or all) against one opponent or every one, over a window, with the current run, the
// latest outcomes and the latest opponent, and the same tally and run over the session beside
// them, so that a layout or a template can show the window's figures and the session's at once.
// The tallies and runs are the report's own for the same lines (the tests compare them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "log/line_fields.h"
#include "log/log_status.h"
#include "serve/dated_windows.h"
#include "serve/live_figures.h"
#include "stats/recent_form.h"
#include "stats/runs.h"
#include "stats/tally.h"

/// How many of the latest outcomes the overlay's form shows at most, and by default.
inline constexpr std::int64_t MOST_OVERLAY_FORM = 50;
inline constexpr std::int64_t OVERLAY_FORM = 10;
static_assert(MOST_OVERLAY_FORM <= 64, "a RecentForm holds the latest 64 outcomes");

struct OverlaySelection {
  Own own = Own::all;
  Opponent opponent = Opponent::no_name;  ///< Opponent::no_name: against every opponent
  LiveWindow window;
  std::int64_t form = OVERLAY_FORM;  ///< how many of the latest outcomes, 1 to MOST_OVERLAY_FORM
  bool operator==(const OverlaySelection&) const = default;
};

struct OverlayFigures {
  Tally tally;
  Runs runs;
  RecentForm form;  ///< the selection's outcomes in the window, the latest at bit 0
  Opponent latest_opponent = Opponent::no_name;  ///< of the window's latest match of the selection
  Tally session_tally;
  Runs session_runs;
};

/// The figures of `selection` as the log now stands: from the live figures and the windows
/// chosen by date (the session, today), with `pending`, a last line without its line end, taken
/// in as every reading takes it but by date, where it has none; the log at `log_path` is read
/// only for a window that reaches past the lines kept. A read failure when it was read and could
/// not be.
LogStatus build_overlay_figures(const LiveFigures& live, const DatedWindows& dated,
                                const std::optional<LineFields>& pending,
                                const std::string& log_path, const OverlaySelection& selection,
                                OverlayFigures& figures);

/// {"own": NAME or "all", "opponent": NAME or null, "wins", "losses", "rate": "63.16" or null,
///  "run": {"outcome": "win" or "loss", "length": N} or null, "form": "WWLW" (oldest first, at
///  most selection.form), "latest_opponent": NAME or null, "session": {"wins", "losses", "rate",
///  "run"}}
std::string overlay_json(const OverlayFigures& figures, const OverlaySelection& selection);
