// The moving rate against a plain recount over every outcome kept, for logs of every length
// around the window and the point limit, counted in one part or in parts joined.
#include "stats/trend.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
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

class MovingRate : public testing::TestWithParam<std::int64_t> {};

TEST_P(MovingRate, KeepsEveryStepthPointAndTheLastWithinTheLimit) {
  const std::int64_t n = GetParam();
  std::mt19937 random(static_cast<unsigned>(n));
  std::vector<bool> outcomes;
  const auto trend = std::make_unique<Trend>();
  for (std::int64_t i = 1; i <= n; ++i) {
    const bool won = outcomes.empty() || random() % 4 == 0 ? random() % 2 == 0 : outcomes.back();
    outcomes.push_back(won);
    add_to_trend(*trend, won, 3 * i);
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
}

INSTANTIATE_TEST_SUITE_P(Lengths, MovingRate,
                         testing::Values(0, 1, 49, 50, 51, 999, 1000, 1001, 2000, 2001, 2002, 4003,
                                         123457));

// The page's loop over a batch of matches against adding them one at a time: the same trend
// and the same runs, whatever the batches' lengths, so that the loop keeps the run rules.
TEST(SeriesInBatches, GiveWhatAddingOneByOneGives) {
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{50}, std::size_t{51},
                              std::size_t{2001}, std::size_t{40000}}) {
    SCOPED_TRACE(testing::Message() << n << " matches");
    std::mt19937 random(static_cast<unsigned>(n));
    std::vector<std::uint8_t> won;
    for (std::size_t i = 0; i < n; ++i) {
      const bool w = won.empty() || random() % 4 == 0 ? random() % 2 == 0 : won.back() != 0;
      won.push_back(w);
    }
    const auto one_by_one = std::make_unique<Trend>();
    Runs runs_one_by_one;
    for (std::size_t i = 0; i < n; ++i) {
      const auto at = 3 * static_cast<std::int64_t>(i + 1);
      add_to_trend(*one_by_one, won[i] != 0, at);
      add_outcome(runs_one_by_one, won[i] != 0, at);
    }
    const auto batched = std::make_unique<Trend>();
    Runs runs_batched;
    for (std::size_t from = 0; from < n;) {
      const std::size_t count = std::min<std::size_t>(n - from, 1 + random() % 700);
      add_series<true>(*batched, runs_batched, won.data() + from, count, [from](std::size_t i) {
        return 3 * static_cast<std::int64_t>(from + i + 1);
      });
      from += count;
    }
    EXPECT_EQ(runs_batched, runs_one_by_one);
    ASSERT_EQ(batched->count, one_by_one->count);
    for (std::size_t i = 0; i < batched->count; ++i) {
      EXPECT_EQ(batched->points[i], one_by_one->points[i]) << i;
    }
    EXPECT_EQ(batched->step, one_by_one->step);
    EXPECT_EQ(batched->matches, one_by_one->matches);
    EXPECT_EQ(batched->until_sample, one_by_one->until_sample);
    EXPECT_EQ(batched->ring, one_by_one->ring);
    EXPECT_EQ(batched->slot, one_by_one->slot);
    EXPECT_EQ(batched->wins_in_window, one_by_one->wins_in_window);
    EXPECT_EQ(batched->last_match, one_by_one->last_match);
  }
}

// A series split into parts of the given lengths, each counted on its own as a thread counts
// it and then joined; `kind` shapes the outcomes.
enum class Outcomes { streaky, all_wins, alternating };

struct PartsCase {
  std::vector<std::int64_t> lengths;
  Outcomes kind;
};

class JoinedParts : public testing::TestWithParam<PartsCase> {};

TEST_P(JoinedParts, GiveThePlainRateAtEveryPoint) {
  const PartsCase& c = GetParam();
  const std::int64_t n = std::accumulate(c.lengths.begin(), c.lengths.end(), std::int64_t{0});
  std::mt19937 random(static_cast<unsigned>(n + c.lengths.size()));
  std::vector<bool> outcomes;
  for (std::int64_t i = 0; i < n; ++i) {
    bool won = random() % 2 == 0;
    if (c.kind == Outcomes::streaky && !outcomes.empty() && random() % 8 != 0) {
      won = outcomes.back();
    }
    if (c.kind == Outcomes::all_wins) won = true;
    if (c.kind == Outcomes::alternating) won = i % 2 == 0;
    outcomes.push_back(won);
  }
  // The parts, at match numbers 3, 6, 9... of their own.
  std::vector<std::unique_ptr<Trend>> parts;
  std::vector<const Trend*> pointers;
  std::vector<std::int64_t> offsets;
  std::int64_t before = 0;
  for (std::int64_t length : c.lengths) {
    parts.push_back(std::make_unique<Trend>());
    for (std::int64_t i = 1; i <= length; ++i) {
      const bool won = outcomes[static_cast<std::size_t>(before + i - 1)];
      add_to_trend(*parts.back(), won, 3 * i);
    }
    finish_trend(*parts.back());
    pointers.push_back(parts.back().get());
    offsets.push_back(3 * before);
    before += length;
  }
  const auto joined = std::make_unique<Trend>();
  join_trends(pointers, offsets, *joined);

  EXPECT_EQ(joined->matches, n);
  ASSERT_LE(joined->count, TREND_POINTS + 1);
  std::int64_t previous = 0;
  for (std::size_t i = 0; i < joined->count; ++i) {
    const TrendPoint& p = joined->points[i];
    ASSERT_EQ(p.match % 3, 0) << i;
    const std::int64_t at = p.match / 3;
    EXPECT_EQ(p, plain_point(outcomes, at, p.match)) << i;
    EXPECT_GT(at, previous) << i;
    EXPECT_LE(at - previous, 2 * joined->step) << "a gap before point " << i;
    previous = at;
  }
  if (n > 0) {
    ASSERT_GT(joined->count, 0u);
    EXPECT_EQ(joined->points[joined->count - 1].match, 3 * n);
    EXPECT_EQ(joined->last_match, 3 * n);
    // Sparse only where the limit asks for it: not fewer points than half the limit allows.
    EXPECT_GE(static_cast<std::int64_t>(joined->count),
              std::min<std::int64_t>(n, static_cast<std::int64_t>(TREND_POINTS) / 2));
  } else {
    EXPECT_EQ(joined->count, 0u);
  }
  if (c.lengths.size() == 1) {
    // One part joins to itself.
    EXPECT_EQ(joined->step, parts[0]->step);
    EXPECT_EQ(joined->count, parts[0]->count);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, JoinedParts,
    testing::Values(PartsCase{{}, Outcomes::streaky}, PartsCase{{0, 0}, Outcomes::streaky},
                    PartsCase{{4003}, Outcomes::streaky},
                    // Parts shorter than the window, one with no match, each window reaching back
                    // over several parts.
                    PartsCase{{10, 0, 7, 30, 1, 49, 50, 51}, Outcomes::streaky},
                    PartsCase{{3, 3, 3, 3, 3, 3, 3, 3}, Outcomes::alternating},
                    // One run across every part, and runs that end right at a part's end.
                    PartsCase{{20, 0, 500, 1, 40}, Outcomes::all_wins},
                    PartsCase{{1, 1, 2, 0, 1}, Outcomes::alternating},
                    // Long parts of unequal steps, and many points to thin.
                    PartsCase{{2001, 999, 1000, 4003, 1, 70000, 2, 123457}, Outcomes::streaky},
                    PartsCase{{125000, 125000, 125000, 125000, 125000, 125000, 125000, 125001},
                              Outcomes::streaky},
                    PartsCase{{1000, 1000, 1000, 1000}, Outcomes::alternating}));

}  // namespace
