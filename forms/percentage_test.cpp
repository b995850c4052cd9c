/*
 * Checks `format_percentage` in two ways: chosen counts with known digits, mostly halves and
 * extremes, and a sweep of small counts against a floating-point calculation.
 */
#include "forms/percentage.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct RateCase {
  std::int64_t wins;
  std::int64_t losses;
  const char* shown;
  // Lets a failing case print as its counts, such as "1-31", instead of raw bytes.
  friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.wins << "-" << c.losses; }
};

class Percentage : public testing::TestWithParam<RateCase> {};

TEST_P(Percentage, RoundsHalvesToEven) {
  EXPECT_EQ(format_percentage(GetParam().wins, GetParam().losses), GetParam().shown);
}

// 1 of 32 is 3.125, which goes down to the even 3.12; 3 of 32 is 9.375, which goes up to 9.38. The
// INT64_MAX pair would overflow 64-bit arithmetic once summed or scaled.
INSTANTIATE_TEST_SUITE_P(Rates, Percentage,
                         testing::Values(RateCase{1, 2, "33.33"}, RateCase{2, 1, "66.67"},
                                         RateCase{5, 0, "100.00"}, RateCase{0, 5, "0.00"},
                                         RateCase{1, 31, "3.12"}, RateCase{3, 29, "9.38"},
                                         RateCase{49, 111, "30.62"}, RateCase{51, 109, "31.88"},
                                         RateCase{87, 73, "54.38"}, RateCase{93, 67, "58.12"},
                                         RateCase{1, 79999, "0.00"},
                                         RateCase{1, 39999, "0.00"},  // 0.0025: half, to even
                                         RateCase{3, 39997, "0.01"},  // 0.0075: half, up
                                         RateCase{1'000'000'000'000, 2'000'000'000'000, "33.33"},
                                         RateCase{INT64_MAX, INT64_MAX, "50.00"}));

// Up to 127 a side, the digits must be those of the long-standing recipe: the quotient in
// extended precision, times 100, printed with "%.2f".
TEST(Percentage, MatchesTheFloatingPointRecipeUpTo127) {
  for (int w = 0; w <= 127; ++w) {
    for (int l = 0; l <= 127; ++l) {
      // 0-0 has no rate, and `format_percentage` would divide by zero.
      if (w + l == 0) continue;
      // The order matters: multiplied in extended precision, then narrowed to double before
      // printing.
      const double rate = static_cast<double>(static_cast<long double>(w) / (w + l) * 100.0L);
      char printed[32];
      std::snprintf(printed, sizeof printed, "%.2f", rate);
      ASSERT_EQ(format_percentage(w, l), printed) << w << "-" << l;
    }
  }
}

}  // namespace
