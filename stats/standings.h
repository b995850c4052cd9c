// Which matchups to work on: the best and the worst opponents, judged by how sure their rates
// are rather than by the rates alone, so that a 1-0 never outranks a 40-10.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stats/tally.h"

/// How many matches an opponent needs, by default, to be named best or worst.
inline constexpr std::int64_t DEFAULT_LEAST_MATCHES = 5;
/// How many opponents each list names at most.
inline constexpr std::size_t STANDING_PLACES = 3;

struct Standings {
  std::vector<std::size_t> best;   ///< roster places, the surest winning matchup first
  std::vector<std::size_t> worst;  ///< roster places, the surest losing matchup first
};

/// Among the opponents met at least `least_matches` times (and at least once): the best by the
/// low bound of their interval, highest first, and the worst by the high bound, lowest first.
/// Ties go to the opponent met more often, then to roster order. The lists never share an
/// opponent: with fewer than six to rank, the best take the upper half (the middle one, when
/// the count is odd) and the worst the rest.
Standings rank_opponents(const TallyTable& against, std::int64_t least_matches);
