/*
 * Splits the opponents into winning and losing records, sorts each side by the interval bound
 * nearer to even, and returns the first few as indexes into the caller's list.
 */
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

Standings rank_opponents(std::span<const Tally> against, std::int64_t least_matches) {
  std::vector<Ranked> winning;
  std::vector<Ranked> losing;
  for (std::size_t i = 0; i < against.size(); ++i) {
    const Tally& t = against[i];
    // The zero test keeps out unmet opponents even when the minimum is 0; with a minimum of 5, a
    // 4-0 is too few and a 3-3 is even.
    if (t.matches() == 0 || t.matches() < least_matches || t.wins == t.losses) continue;
    (t.wins > t.losses ? winning : losing)
        .push_back({i, t.matches(), wilson_interval(t.wins, t.losses)});
  }
  // No two entries share a place, so this settles every tie.
  auto surer = [](const Ranked& a, const Ranked& b) {
    return a.matches != b.matches ? a.matches > b.matches : a.place < b.place;
  };
  std::stable_sort(winning.begin(), winning.end(), [&](const Ranked& a, const Ranked& b) {
    return a.interval.low != b.interval.low ? a.interval.low > b.interval.low : surer(a, b);
  });
  std::stable_sort(losing.begin(), losing.end(), [&](const Ranked& a, const Ranked& b) {
    return a.interval.high != b.interval.high ? a.interval.high < b.interval.high : surer(a, b);
  });
  Standings s;
  for (std::size_t i = 0; i < std::min(STANDING_PLACES, winning.size()); ++i) {
    s.best.push_back(winning[i].place);
  }
  for (std::size_t i = 0; i < std::min(STANDING_PLACES, losing.size()); ++i) {
    s.worst.push_back(losing[i].place);
  }
  return s;
}
