// The Wilson interval against a plain computation written here: the bounds as the two roots of
// the score equation (p̂ - p)² = z² p (1 - p) / n, solved in long double, rounded outwards.
#include "forms/interval_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

Interval plain_wilson(std::int64_t wins, std::int64_t losses) {
  const long double z = 1.959964L;
  const long double n = static_cast<long double>(wins + losses);
  const long double observed = static_cast<long double>(wins) / n;
  // (1 + z²/n) p² - (2p̂ + z²/n) p + p̂² = 0
  const long double a = 1 + z * z / n;
  const long double b = -(2 * observed + z * z / n);
  const long double c = observed * observed;
  const long double root = std::sqrt(b * b - 4 * a * c);
  const long double low = (-b - root) / (2 * a);
  const long double high = (-b + root) / (2 * a);
  return {static_cast<std::int64_t>(std::floor(std::max(low, 0.0L) * 10000)),
          static_cast<std::int64_t>(std::ceil(std::min(high, 1.0L) * 10000))};
}

struct IntervalCase {
  std::int64_t wins;
  std::int64_t losses;
  const char* low;
  const char* high;
  friend void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.wins << "-" << c.losses; }
};

class Wilson : public testing::TestWithParam<IntervalCase> {};

TEST_P(Wilson, BoundsRoundedOutwards) {
  const IntervalCase& c = GetParam();
  const Interval interval = wilson_interval(c.wins, c.losses);
  EXPECT_EQ(format_low(interval), c.low);
  EXPECT_EQ(format_high(interval), c.high);
}

// A 1-0 is no 100% matchup; a 60-0 nearly is. The ends of the scale are exact, the rest the
// low bound rounded down and the high bound up.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wilson,
    testing::Values(IntervalCase{1, 0, "20.65", "100.00"}, IntervalCase{0, 1, "0.00", "79.35"},
                    IntervalCase{60, 0, "93.98", "100.00"}, IntervalCase{1, 1, "9.45", "90.55"},
                    IntervalCase{5, 3, "30.57", "86.32"}, IntervalCase{50, 50, "40.38", "59.62"},
                    IntervalCase{500000, 500000, "49.90", "50.10"},
                    IntervalCase{1, 999999, "0.00", "0.01"}));

// Counts as random logs give them, from a handful of matches to millions, small and lopsided
// ones the most often: the bounds are the plain computation's, and hold the rate.
TEST(Wilson, AgreesWithThePlainComputationOnRandomCounts) {
  std::mt19937_64 random(20);
  for (int i = 0; i < 100000; ++i) {
    const std::int64_t n = static_cast<std::int64_t>(1) << (random() % 23);
    const std::int64_t matches =
        1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(n));
    const std::int64_t wins =
        static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(matches + 1));
    const Interval code = wilson_interval(wins, matches - wins);
    ASSERT_EQ(code, plain_wilson(wins, matches - wins)) << wins << "-" << matches - wins;
    ASSERT_LE(code.low * matches, wins * 10000) << wins << "-" << matches - wins;
    ASSERT_GE(code.high * matches, wins * 10000) << wins << "-" << matches - wins;
  }
}

}  // namespace
