// The dated matches counted in one reading of the lines taken: each match's day found from its
// record, its session by the run of lines the session spans; then the days gathered into weeks
// from Monday where the span is long.
#include "stats/dated_figures.h"

#include <algorithm>

#include "base/local_time.h"

namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0); }

// Matches come in log order, which is the order of their dates but for a clock set back or a
// hand edit: the day is found where it belongs.
void add_to_day(std::vector<PeriodTally>& days, std::int64_t day, bool won) {
  auto at = days.end();
  while (at != days.begin() && (at - 1)->first_day > day) --at;
  if (at == days.begin() || (at - 1)->first_day != day) {
    at = days.insert(at, PeriodTally{day, {}});
  } else {
    --at;
  }
  ++(won ? at->tally.wins : at->tally.losses);
}

}  // namespace

std::int64_t recorded_day(FactTime time) { return floor_div(time.at + time.offset, 86400); }

LogStatus build_dated_figures(const ScoreFile& file, Own selection, LogWindow window,
                              const LineSet* taken, const LineDates& dates, std::int64_t gap,
                              DatedFigures& figures, const KeptLines* kept) {
  figures = {};
  const std::vector<Session> sessions = find_sessions(dates, gap);
  // Each session's tally, filled as its lines come; those with no line taken are left out.
  std::vector<Tally> in_session(sessions.size());
  std::vector<bool> met(sessions.size());
  std::size_t next = 0;  // the first session not yet behind the lines read
  const auto count = [&](std::int64_t n, const LineFields& fields) {
    if (taken && !taken->has(n)) return;
    while (next < sessions.size() && sessions[next].last_line < n) ++next;
    const bool dated = n <= std::ssize(dates.lines) && dates.lines[n - 1].dated();
    const bool in = dated && next < sessions.size() && sessions[next].first_line <= n;
    if (in && is_match(fields)) met[next] = true;
    if (!is_match(fields)) return;
    if (selection != Own::all && fields.own != selection) return;
    const bool won = fields.outcome == Outcome::win;
    if (!dated) {
      ++figures.undated;
      return;
    }
    add_to_day(figures.days, recorded_day(dates.lines[n - 1].time()), won);
    if (in) ++(won ? in_session[next].wins : in_session[next].losses);
  };
  if (kept && !window.latest) {
    // The lines as the reading of the dates kept them: the log is not read again.
    const std::int64_t from = std::max<std::int64_t>(1, window.from.value_or(1));
    const std::int64_t to = window.to.value_or(INT64_MAX);
    std::int64_t n = 1;
    for (const std::vector<LineFields>& part : kept->fields) {
      for (const LineFields& fields : part) {
        if (n > to) break;
        if (n >= from) count(n, fields);
        ++n;
      }
    }
  } else {
    LineReader reader;
    if (const LogStatus started = start_reading(reader, file, window); !started) return started;
    LineBatch batch;
    while (read_batch(reader, batch)) {
      for (std::size_t i = 0; i < batch.lines.size(); ++i) {
        count(batch.first_line + static_cast<std::int64_t>(i), batch.lines[i]);
      }
    }
    if (const LogStatus read = reading_status(reader); !read) return read;
  }
  for (std::size_t s = 0; s < sessions.size(); ++s) {
    if (!met[s]) continue;
    figures.sessions.push_back(
        {static_cast<std::int64_t>(sessions.size() - s), sessions[s].start, in_session[s]});
  }
  return LOG_OK;
}

PeriodTrend period_trend(const std::vector<PeriodTally>& days) {
  PeriodTrend trend;
  if (days.empty()) return trend;
  trend.weekly = days.back().first_day - days.front().first_day + 1 > DAILY_SPAN;
  for (const PeriodTally& day : days) {
    const std::int64_t first =
        trend.weekly ? day.first_day - weekday_from_days(day.first_day) : day.first_day;
    if (trend.periods.empty() || trend.periods.back().first_day != first) {
      trend.periods.push_back({first, {}});
    }
    trend.periods.back().tally.wins += day.tally.wins;
    trend.periods.back().tally.losses += day.tally.losses;
  }
  trend.last_day = trend.periods.back().first_day;
  const std::int64_t step = trend.weekly ? 7 : 1;
  const std::int64_t earliest = trend.last_day - (MOST_PERIODS - 1) * step;
  std::size_t kept = 0;
  while (trend.periods[kept].first_day < earliest) {
    trend.left_out += trend.periods[kept].tally.matches();
    ++kept;
  }
  trend.periods.erase(trend.periods.begin(), trend.periods.begin() + static_cast<long>(kept));
  trend.first_day = trend.left_out > 0 ? earliest : trend.periods.front().first_day;
  return trend;
}
