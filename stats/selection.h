// What a reading chooses by the facts beside the log: dates (--since, --until, --today, --week),
// a session (--session [N], split by --gap) and a rival (--rival), and the lines that choice
// takes from the log, with what it chose said for the forms to name.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "base/local_time.h"
#include "log/chosen_lines.h"
#include "log/line_dates.h"
#include "stats/sessions.h"

/// Which days a date filter takes.
enum class DateSpan {
  none,
  days,   ///< from `since` to `until`, either open, both inclusive, by the local calendar
  today,  ///< the local date today
  week,   ///< the local Monday of this week to today
};

/// What a reading chooses; nothing at all by default, when the facts file is not read.
struct Selection {
  DateSpan span = DateSpan::none;
  std::optional<CivilDate> since;  ///< DateSpan::days
  std::optional<CivilDate> until;
  /// The session, 1 for the latest, 2 for the one before it; none for no session filter.
  std::optional<std::int64_t> session;
  std::int64_t gap = DEFAULT_SESSION_GAP;  ///< seconds that end a session
  std::optional<std::string> rival;        ///< the rival's name as written, UTF-8
  /// Whether the facts file must be read.
  bool any() const { return span != DateSpan::none || session || rival; }
  /// Whether lines are chosen by when they were recorded: undated matches are then left out,
  /// and counted.
  bool by_date() const { return span != DateSpan::none || session.has_value(); }
};

/// What the selection chose, for the forms to name.
struct ChoiceMade {
  Selection selection;  ///< as asked
  /// The days taken, as the local calendar gives them (a week's Monday, today's date); either
  /// is none where the span is open on that side.
  std::optional<CivilDate> since;
  std::optional<CivilDate> until;
  std::int64_t sessions = 0;       ///< how many sessions the log holds
  std::optional<Session> session;  ///< the one chosen, when the log has that many
  bool rival_known = false;        ///< some record names the rival asked for
  /// How many matches without a date a date filter left out, once the reading has counted them.
  std::int64_t undated_matches = 0;
  /// Whether anything was chosen: the forms say so only then.
  bool any() const { return selection.any(); }
};

/// The lines the selection takes, and what it chose.
struct Chosen {
  LineChoice lines;
  ChoiceMade made;
};

/// Chooses among the lines of `window`'s range (all lines without one) those that `selection`
/// takes, by `dates`, and of those the latest `window.latest`; `now` is the clock's time for
/// --today and --week. Undated lines of the range go into lines.undated where a date chose.
void choose_lines(const LineDates& dates, const Selection& selection, LogWindow window,
                  std::time_t now, Chosen& chosen);

/// choose_lines of the dates read from `file` and the facts file beside it: without holding
/// every line's date where no session is asked for (choose_by_facts). The failures of
/// read_line_dates.
LogStatus choose_lines(const ScoreFile& file, const Selection& selection, LogWindow window,
                       std::time_t now, Chosen& chosen);
