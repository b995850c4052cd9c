#include "stats/selection.h"

#include <algorithm>

namespace {

// The instants from the first of `since` to the last of `until`, by the local calendar: open
// ends stay open. None when the system cannot tell where a day starts.
struct Instants {
  std::int64_t from = INT64_MIN;
  std::int64_t before = INT64_MAX;  ///< the first instant after the span
};

Instants instants_of(const std::optional<CivilDate>& since, const std::optional<CivilDate>& until) {
  Instants span;
  if (since) {
    if (const std::optional<std::time_t> start = local_day_start(*since)) span.from = *start;
  }
  if (until) {
    const CivilDate after = civil_from_days(days_from_civil(*until) + 1);
    if (const std::optional<std::time_t> start = local_day_start(after)) span.before = *start;
  }
  return span;
}

// The filter `selection` makes of each line's facts over `window`'s range, and what it chose of
// the days into `made`; a session's run of lines is the caller's.
FactFilter filter_of(const Selection& selection, LogWindow window, std::time_t now,
                     ChoiceMade& made) {
  made = {};
  made.selection = selection;
  switch (selection.span) {
    case DateSpan::none:
      break;
    case DateSpan::days:
      made.since = selection.since;
      made.until = selection.until;
      break;
    case DateSpan::today:
    case DateSpan::week:
      if (const std::optional<LocalClock> clock = local_clock(now)) {
        const std::int64_t today = days_from_civil(clock->date);
        made.until = clock->date;
        made.since = selection.span == DateSpan::today
                         ? clock->date
                         : civil_from_days(today - weekday_from_days(today));
      }
      break;
  }
  const Instants span = instants_of(made.since, made.until);
  FactFilter filter;
  filter.first = std::max<std::int64_t>(1, window.from.value_or(1));
  filter.last = window.to.value_or(INT64_MAX);
  filter.by_date = selection.by_date();
  filter.from = span.from;
  filter.before = span.before;
  filter.rival = selection.rival;
  return filter;
}

// The latest N of those chosen, as --last takes the latest N of a range.
void keep_latest(LineChoice& choice, LogWindow window) {
  if (!window.latest || choice.count <= *window.latest) return;
  std::int64_t keep = *window.latest;
  for (std::int64_t n = choice.last; n >= choice.first; --n) {
    if (!choice.chosen.has(n)) continue;
    if (keep > 0) {
      --keep;
      continue;
    }
    choice.chosen.remove(n);
  }
  settle_choice(choice);
}

}  // namespace

void choose_lines(const LineDates& dates, const Selection& selection, LogWindow window,
                  std::time_t now, Chosen& chosen) {
  chosen = {};
  ChoiceMade& made = chosen.made;
  FactFilter filter = filter_of(selection, window, now, made);
  // A session is the whole log's, found before the range cuts it.
  if (selection.session) {
    const std::vector<Session> sessions = find_sessions(dates, selection.gap);
    made.sessions = static_cast<std::int64_t>(sessions.size());
    if (*selection.session >= 1 && *selection.session <= made.sessions) {
      made.session = sessions[sessions.size() - static_cast<std::size_t>(*selection.session)];
      filter.run_first = made.session->first_line;
      filter.run_last = made.session->last_line;
    } else {
      filter.run_first = 1;
      filter.run_last = 0;
    }
  }
  choose_dated(dates, filter, chosen.lines, made.rival_known);
  keep_latest(chosen.lines, window);
}

LogStatus choose_lines(const ScoreFile& file, const Selection& selection, LogWindow window,
                       std::time_t now, Chosen& chosen) {
  if (selection.session) {
    // Sessions are found over every line's date; the lines' fields are kept for the reading
    // of the chosen lines that follows.
    LineDates dates;
    KeptLines kept;
    if (const LogStatus read = read_line_dates(file, dates, PART_BYTES, nullptr, &kept); !read) {
      return read;
    }
    choose_lines(dates, selection, window, now, chosen);
    chosen.lines.starts = std::move(kept.starts);
    chosen.lines.fields = std::move(kept.fields);
    return LOG_OK;
  }
  chosen = {};
  const FactFilter filter = filter_of(selection, window, now, chosen.made);
  if (const LogStatus read = choose_by_facts(file, filter, chosen.lines, chosen.made.rival_known);
      !read) {
    return read;
  }
  keep_latest(chosen.lines, window);
  return LOG_OK;
}
