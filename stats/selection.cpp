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

}  // namespace

void choose_lines(const LineDates& dates, const Selection& selection, LogWindow window,
                  std::time_t now, Chosen& chosen) {
  chosen = {};
  ChoiceMade& made = chosen.made;
  made.selection = selection;
  const auto lines = static_cast<std::int64_t>(dates.lines.size());
  const std::int64_t from = std::max<std::int64_t>(1, window.from.value_or(1));
  const std::int64_t to = std::min(lines, window.to.value_or(lines));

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

  // A session is the whole log's, found before the range cuts it.
  std::int64_t session_first = 1;
  std::int64_t session_last = lines;
  if (selection.session) {
    const std::vector<Session> sessions = find_sessions(dates, selection.gap);
    made.sessions = static_cast<std::int64_t>(sessions.size());
    if (*selection.session >= 1 && *selection.session <= made.sessions) {
      made.session = sessions[sessions.size() - static_cast<std::size_t>(*selection.session)];
      session_first = made.session->first_line;
      session_last = made.session->last_line;
    } else {
      session_first = 1;
      session_last = 0;
    }
  }

  std::uint32_t rival = NO_RIVAL;
  if (selection.rival) {
    const auto found = std::find(dates.rivals.begin(), dates.rivals.end(), *selection.rival);
    made.rival_known = found != dates.rivals.end();
    if (made.rival_known) rival = static_cast<std::uint32_t>(found - dates.rivals.begin());
  }

  const bool by_date = selection.by_date();
  LineChoice& choice = chosen.lines;
  choice.chosen.resize(lines);
  if (by_date) choice.undated.resize(lines);
  for (std::int64_t n = from; n <= to; ++n) {
    const LineDate& date = dates.lines[static_cast<std::size_t>(n - 1)];
    if (by_date && !date.dated()) {
      choice.undated.add(n);
      continue;
    }
    if (selection.span != DateSpan::none && (date.at < span.from || date.at >= span.before)) {
      continue;
    }
    if (selection.session && (n < session_first || n > session_last)) continue;
    if (selection.rival && (rival == NO_RIVAL || date.rival != rival)) continue;
    choice.chosen.add(n);
  }
  settle_choice(choice);

  // The latest N of those chosen, as --last takes the latest N of a range.
  if (window.latest && choice.count > *window.latest) {
    std::int64_t keep = *window.latest;
    for (std::int64_t n = choice.last; n >= choice.first; --n) {
      if (!choice.chosen.has(n)) continue;
      if (keep > 0) {
        --keep;
        continue;
      }
      auto& word = choice.chosen.bits[static_cast<std::size_t>((n - 1) / 64)];
      word &= ~(std::uint64_t{1} << ((n - 1) % 64));
    }
    settle_choice(choice);
  }
}
