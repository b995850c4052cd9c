// The points are taken at every step-th match of the series: the i-th point at match
// (i + 1) * step of it. When the array is full the step doubles and every other point goes:
// those left are exactly the ones the doubled step would have taken, so the result does not
// depend on when the halving happened, and the memory is the same for any length of log.
#include "stats/trend.h"

#include <algorithm>

namespace {

void halve(Trend& t) {
  std::size_t kept = 0;
  for (std::size_t i = 1; i < t.count; i += 2) t.points[kept++] = t.points[i];
  t.count = kept;
  t.step *= 2;
}

}  // namespace

void sample_trend(Trend& t, std::int64_t match) {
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

namespace {

// The latest outcomes of a series, oldest first: all of them while fewer than the window.
struct Latest {
  std::array<bool, TREND_WINDOW> outcomes{};
  std::size_t length = 0;
};

int wins_in_last(const Latest& latest, std::size_t n) {
  int wins = 0;
  for (std::size_t i = latest.length - n; i < latest.length; ++i) wins += latest.outcomes[i];
  return wins;
}

// The latest outcomes once `part`'s followed them: its ring holds its latest ones, and all of
// them while the part has fewer than the window.
void extend(Latest& latest, const Trend& part) {
  if (part.matches >= TREND_WINDOW) {
    for (std::size_t i = 0; i < TREND_WINDOW; ++i) {
      latest.outcomes[i] = part.ring[(part.slot + i) % TREND_WINDOW];
    }
    latest.length = TREND_WINDOW;
    return;
  }
  const auto added = static_cast<std::size_t>(part.matches);
  const std::size_t kept = std::min(latest.length, TREND_WINDOW - added);
  std::copy(latest.outcomes.begin() + static_cast<std::ptrdiff_t>(latest.length - kept),
            latest.outcomes.begin() + static_cast<std::ptrdiff_t>(latest.length),
            latest.outcomes.begin());
  for (std::size_t i = 0; i < added; ++i) latest.outcomes[kept + i] = part.ring[i];
  latest.length = kept + added;
}

}  // namespace

void join_trends(std::span<const Trend* const> parts, std::span<const std::int64_t> offsets,
                 Trend& joined) {
  joined = {};
  std::int64_t total = 0;
  std::int64_t step = 1;
  std::size_t last_part = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i]->matches == 0) continue;
    total += parts[i]->matches;
    step = std::max(step, parts[i]->step);
    last_part = i;
  }
  if (total == 0) return;
  // Each part's points lie at multiples of its own step and at its last match, never more
  // than one step apart; every point at least `step` on from the last one kept is kept. Steps
  // are powers of two, so a part's step is never past the joined one, and no two points kept
  // lie two joined steps apart.
  while (total / step > static_cast<std::int64_t>(TREND_POINTS)) step *= 2;
  Latest latest;
  std::int64_t before = 0;  // the series' matches in the parts before
  std::int64_t last_kept = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Trend& part = *parts[i];
    if (part.matches == 0) continue;
    const auto sampled = static_cast<std::size_t>(part.matches / part.step);
    for (std::size_t p = 0; p < part.count; ++p) {
      const std::int64_t in_part =
          p < sampled ? static_cast<std::int64_t>(p + 1) * part.step : part.matches;
      const std::int64_t in_series = before + in_part;
      const bool last = i == last_part && in_part == part.matches;
      if (!last && in_series - last_kept < step) continue;
      last_kept = in_series;
      TrendPoint point = part.points[p];
      point.match += offsets[i];
      if (point.matches < TREND_WINDOW) {
        // Early in its part: the window reaches back into the parts before.
        const std::size_t more =
            std::min(latest.length, static_cast<std::size_t>(TREND_WINDOW - point.matches));
        point.wins += wins_in_last(latest, more);
        point.matches += static_cast<int>(more);
      }
      joined.points[joined.count++] = point;
    }
    extend(latest, part);
    before += part.matches;
  }
  joined.step = step;
  joined.until_sample = step;
  joined.matches = total;
  joined.last_match = parts[last_part]->last_match + offsets[last_part];
  for (std::size_t i = 0; i < latest.length; ++i) {
    joined.ring[i] = latest.outcomes[i];
    joined.wins_in_window += latest.outcomes[i];
  }
  joined.slot = latest.length % TREND_WINDOW;
}
