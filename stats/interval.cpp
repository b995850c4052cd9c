#include "stats/interval.h"

#include <algorithm>
#include <cmath>

// In doubles, without fused multiply-adds (ISO C++ mode), and with the correctly rounded
// square root IEEE 754 requires: g++ and MinGW-w64 give the same bits, so the same bounds.
// Only a bound that falls within rounding error of an exact hundredth could differ from the
// exact one, and the only exact ones are the ends of the scale, which are taken exactly.
Interval wilson_interval(std::int64_t wins, std::int64_t losses) {
  const double n = static_cast<double>(wins) + static_cast<double>(losses);
  const double p = static_cast<double>(wins) / n;
  const double z2 = WILSON_Z * WILSON_Z;
  const double scale = 1 + z2 / n;
  const double centre = (p + z2 / (2 * n)) / scale;
  const double half = WILSON_Z / scale * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  // Rounded outwards to hundredths of a percent: down by truncation, which is the floor of what
  // is not negative (a bound a rounding error below 0 is clamped to 0 either way), and up by one
  // more where a fraction was cut. std::floor and std::ceil would be calls into the shared maths
  // library, which every start of the program would load for them alone.
  const auto down = [](double x) { return static_cast<std::int64_t>(x); };
  const auto up = [](double x) {
    const auto whole = static_cast<std::int64_t>(x);
    return whole + (x > static_cast<double>(whole));
  };
  Interval interval;
  interval.low = wins == 0 ? 0 : down((centre - half) * 10000);
  interval.high = losses == 0 ? 10000 : up((centre + half) * 10000);
  interval.low = std::clamp<std::int64_t>(interval.low, 0, 10000);
  interval.high = std::clamp<std::int64_t>(interval.high, 0, 10000);
  return interval;
}
