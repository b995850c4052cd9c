// The points are taken at every step-th match of the series: the i-th point at match
// (i + 1) * step of it. When the array is full the step doubles and every other point goes:
// those left are exactly the ones the doubled step would have taken, so the result does not
// depend on when the halving happened, and the memory is the same for any length of log.
#include "stats/trend.h"

namespace {

void halve(Trend& t) {
  std::size_t kept = 0;
  for (std::size_t i = 1; i < t.count; i += 2) t.points[kept++] = t.points[i];
  t.count = kept;
  t.step *= 2;
}

void extend_run(Trend& t, bool won, std::int64_t match) {
  if (t.current.length == 0 || t.current_won != won) t.current = {match, match, 0};
  t.current_won = won;
  ++t.current.length;
  t.current.last = match;
  RunSpan& longest = won ? t.longest_win : t.longest_loss;
  if (t.current.length > longest.length) longest = t.current;
}

}  // namespace

void add_to_trend(Trend& t, bool won, std::int64_t match) {
  const std::size_t slot = static_cast<std::size_t>(t.matches % TREND_WINDOW);
  if (t.matches >= TREND_WINDOW) t.wins_in_window -= t.ring[slot];
  t.ring[slot] = won;
  t.wins_in_window += won;
  ++t.matches;
  extend_run(t, won, match);
  if (t.matches % t.step != 0) return;
  if (t.count == TREND_POINTS) {
    halve(t);
    if (t.matches % t.step != 0) return;
  }
  t.points[t.count++] = {match, t.wins_in_window,
                         static_cast<int>(t.matches < TREND_WINDOW ? t.matches : TREND_WINDOW)};
}

void finish_trend(Trend& t) {
  if (t.matches == 0 || t.matches % t.step == 0) return;
  t.points[t.count++] = {t.current.last, t.wins_in_window,
                         static_cast<int>(t.matches < TREND_WINDOW ? t.matches : TREND_WINDOW)};
}
