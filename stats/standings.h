// Which matchups to work on: the best and the worst opponents, judged by how sure their rates
// are rather than by the rates alone, so that a 1-0 never outranks a 40-10. Best is an opponent
// the player beats more often than not, worst one the player loses to more often than not,
// whatever else is on the list: a 1-4 is never called best for want of a better one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "stats/tally.h"

/// How many matches an opponent needs, by default, to be named best or worst.
inline constexpr std::int64_t DEFAULT_LEAST_MATCHES = 5;
/// How many opponents each list names at most.
inline constexpr std::size_t STANDING_PLACES = 3;

struct Standings {
  std::vector<std::size_t> best;   ///< places in the list, the surest winning matchup first
  std::vector<std::size_t> worst;  ///< places in the list, the surest losing matchup first
};

/// Among the opponents met at least `least_matches` times (and at least once): the best are
/// those with more wins than losses, by the low bound of their interval, highest first; the
/// worst those with more losses than wins, by the high bound, lowest first. An even record is
/// in neither. Ties go to the opponent met more often, then to the list's order (the roster's,
/// for characters; for rivals, the order of their table).
Standings rank_opponents(std::span<const Tally> against, std::int64_t least_matches);
