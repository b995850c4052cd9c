/*
 * Prints each bound from its count of hundredths, cast to unsigned, so a negative one would wrap.
 */
#include "forms/interval_text.h"

#include "forms/percentage.h"

std::string format_low(const Interval& interval) {
  return format_hundredths(static_cast<std::uint64_t>(interval.low));
}

std::string format_high(const Interval& interval) {
  return format_hundredths(static_cast<std::uint64_t>(interval.high));
}
