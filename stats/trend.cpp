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

}  // namespace

void take_trend_point(Trend& t, std::int64_t match) {
  t.until_sample = t.step;
  if (t.count == TREND_POINTS) {
    // This match is an odd multiple of the old step; the next multiple of the new one is
    // half a new step away.
    halve(t);
    t.until_sample = t.step / 2;
    return;
  }
  t.points[t.count++] = {match, t.wins_in_window,
                         static_cast<int>(t.matches < TREND_WINDOW ? t.matches : TREND_WINDOW)};
}

void finish_trend(Trend& t) {
  if (t.matches == 0 || t.until_sample == t.step) return;
  t.points[t.count++] = {t.last_match, t.wins_in_window,
                         static_cast<int>(t.matches < TREND_WINDOW ? t.matches : TREND_WINDOW)};
}
