#include "stats/standings.h"

#include <algorithm>

#include "stats/interval.h"

namespace {

struct Ranked {
  std::size_t place;
  std::int64_t matches;
  Interval interval;
};

}  // namespace

Standings rank_opponents(const TallyTable& against, std::int64_t least_matches) {
  std::vector<Ranked> ranked;
  for (std::size_t i = 0; i < against.size(); ++i) {
    const Tally& t = against[i];
    if (t.matches() == 0 || t.matches() < least_matches) continue;
    ranked.push_back({i, t.matches(), wilson_interval(t.wins, t.losses)});
  }
  auto surer = [](const Ranked& a, const Ranked& b) {
    return a.matches != b.matches ? a.matches > b.matches : a.place < b.place;
  };
  Standings s;
  const std::size_t best_count = std::min(STANDING_PLACES, (ranked.size() + 1) / 2);
  const std::size_t worst_count = std::min(STANDING_PLACES, ranked.size() / 2);
  std::stable_sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
    return a.interval.low != b.interval.low ? a.interval.low > b.interval.low : surer(a, b);
  });
  for (std::size_t i = 0; i < best_count; ++i) s.best.push_back(ranked[i].place);
  ranked.erase(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(best_count));
  std::stable_sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
    return a.interval.high != b.interval.high ? a.interval.high < b.interval.high : surer(a, b);
  });
  for (std::size_t i = 0; i < worst_count; ++i) s.worst.push_back(ranked[i].place);
  return s;
}
