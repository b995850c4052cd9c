// The moving rate against a plain recount over every outcome kept, for logs of every length
// around the window and the point limit.
#include "stats/trend.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Wins among the latest TREND_WINDOW of the first `n` outcomes, and how many those are.
TrendPoint plain_point(const std::vector<bool>& outcomes, std::int64_t n, std::int64_t match) {
  TrendPoint p{match, 0, 0};
  for (std::int64_t i = std::max<std::int64_t>(0, n - TREND_WINDOW); i < n; ++i) {
    p.wins += outcomes[static_cast<std::size_t>(i)];
    ++p.matches;
  }
  return p;
}

// The first of the longest runs of `won`, as match numbers 3, 6, 9...
RunSpan plain_longest(const std::vector<bool>& outcomes, bool won) {
  RunSpan best, run;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const std::int64_t match = 3 * static_cast<std::int64_t>(i + 1);
    if (outcomes[i] != won) {
      run = {};
      continue;
    }
    if (run.length == 0) run.first = match;
    run.last = match;
    ++run.length;
    if (run.length > best.length) best = run;
  }
  return best;
}

class MovingRate : public testing::TestWithParam<std::int64_t> {};

TEST_P(MovingRate, KeepsEveryStepthPointAndTheLastWithinTheLimit) {
  const std::int64_t n = GetParam();
  std::mt19937 random(static_cast<unsigned>(n));
  std::vector<bool> outcomes;
  const auto trend = std::make_unique<Trend>();
  TrendRuns runs;
  for (std::int64_t i = 1; i <= n; ++i) {
    // Streaky, so that runs are long enough to tell the first of the longest apart.
    const bool won = outcomes.empty() || random() % 4 == 0 ? random() % 2 == 0 : outcomes.back();
    outcomes.push_back(won);
    add_to_trend(*trend, won, 3 * i);
    add_to_runs(runs, won, 3 * i);
  }
  finish_trend(*trend);

  // The smallest power of two that leaves no more than the limit.
  std::int64_t step = 1;
  while (n / step > static_cast<std::int64_t>(TREND_POINTS)) step *= 2;
  EXPECT_EQ(trend->step, step);
  std::vector<TrendPoint> expected;
  for (std::int64_t i = step; i <= n; i += step)
    expected.push_back(plain_point(outcomes, i, 3 * i));
  if (n % step != 0) expected.push_back(plain_point(outcomes, n, 3 * n));
  ASSERT_LE(trend->count, TREND_POINTS + 1);
  EXPECT_EQ(std::vector<TrendPoint>(trend->points.begin(), trend->points.begin() + trend->count),
            expected);
  EXPECT_EQ(trend->matches, n);
  EXPECT_EQ(runs.longest_win, plain_longest(outcomes, true));
  EXPECT_EQ(runs.longest_loss, plain_longest(outcomes, false));
}

INSTANTIATE_TEST_SUITE_P(Lengths, MovingRate,
                         testing::Values(0, 1, 49, 50, 51, 999, 1000, 1001, 2000, 2001, 2002, 4003,
                                         123457));

}  // namespace
