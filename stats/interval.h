// How sure a win rate is: the Wilson score interval at 95%, beside every rate the command line
// and the page show. A 1-0 is a rate of 100% whose interval runs from 20.65% to 100%; a 60-0
// runs from 93.98%: the interval says what the rate alone cannot, how much it rests on.
#pragma once

#include <cstdint>

/// The normal quantile for 95% on both sides, to the digits the interval is given with.
inline constexpr double WILSON_Z = 1.959964;

/// The bounds in hundredths of a percent, 0 to 10000.
struct Interval {
  std::int64_t low = 0;
  std::int64_t high = 0;
  bool operator==(const Interval&) const = default;
};

/// The Wilson score interval of `wins` in `wins + losses` matches, which must not be 0, rounded
/// outwards to hundredths: the low bound down, the high bound up. Rounded so, the bounds shown
/// never claim more certainty than the computed ones; and as the interval holds the rate, the
/// rate as format_percentage shows it lies between them.
Interval wilson_interval(std::int64_t wins, std::int64_t losses);
