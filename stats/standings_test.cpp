// The best and worst opponents: only winning and losing records, ranked by how sure their rates
// are, with ties and too few matches.
#include "stats/standings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "stats/interval.h"

namespace {

struct StandingCase {
  const char* name;
  TallyTable against;
  std::int64_t least;
  std::vector<std::size_t> best;
  std::vector<std::size_t> worst;
  friend void PrintTo(const StandingCase& c, std::ostream* os) { *os << c.name; }
};

class Standing : public testing::TestWithParam<StandingCase> {};

TEST_P(Standing, NamesTheSurestMatchups) {
  const StandingCase& c = GetParam();
  const Standings s = rank_opponents(c.against, c.least);
  EXPECT_EQ(s.best, c.best);
  EXPECT_EQ(s.worst, c.worst);
}

// Tallies by roster place; unlisted opponents never met.
TallyTable tallies(std::initializer_list<std::pair<std::size_t, Tally>> met) {
  TallyTable t{};
  for (const auto& [place, tally] : met) t[place] = tally;
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Standing,
    testing::Values(
        // One opponent alone is best only when beaten more often than not, worst only when
        // losing more often, and neither when even.
        StandingCase{"OneWinOfFiveIsWorstOnly", tallies({{3, {1, 4}}}), 5, {}, {3}},
        StandingCase{"FourWinsOfFiveIsBestOnly", tallies({{3, {4, 1}}}), 5, {3}, {}},
        StandingCase{"EvenIsInNeither", tallies({{3, {3, 3}}}), 5, {}, {}},
        StandingCase{"NoWinIsWorst", tallies({{3, {0, 5}}}), 5, {}, {3}},
        // Low bounds 66.96 (40-10), 59.58 (9-1), 56.55 (5-0), 37.55 (4-1): 40-10 before the
        // higher 5-0, and 4-1 a fourth; high bounds 40.20 (10-30), 40.42 (1-9), 50.99 (2-8).
        // The 1-0 has too few matches, the 3-3 and 6-6 are even.
        StandingCase{"SurerBeforeHigher",
                     tallies({{0, {5, 0}},
                              {1, {40, 10}},
                              {2, {1, 0}},
                              {3, {3, 3}},
                              {4, {10, 30}},
                              {5, {2, 8}},
                              {6, {6, 6}},
                              {7, {9, 1}},
                              {8, {1, 9}},
                              {9, {4, 1}}}),
                     5,
                     {1, 7, 0},
                     {4, 8, 5}},
        // 5-2 and 19-18 share the low bound 35.89, 2-5 and 18-19 the high bound 64.11: the
        // opponent met more often first, then roster order.
        StandingCase{
            "TiesByMatchesThenRoster",
            tallies(
                {{0, {5, 2}}, {1, {19, 18}}, {2, {5, 2}}, {3, {2, 5}}, {4, {18, 19}}, {5, {2, 5}}}),
            5,
            {1, 0, 2},
            {4, 3, 5}},
        // The least number of matches counts an opponent met exactly that often, and never
        // one met less.
        StandingCase{"ExactlyTheLeast",
                     tallies({{0, {4, 0}}, {1, {0, 4}}, {2, {3, 2}}, {3, {2, 3}}}),
                     5,
                     {2},
                     {3}},
        StandingCase{"OneBelowTheLeast", tallies({{2, {3, 2}}, {3, {2, 3}}}), 6, {}, {}},
        // --min 0 or 1: every opponent met, never one unmet.
        StandingCase{"NoMinimum", tallies({{0, {1, 0}}, {1, {0, 1}}}), 0, {0}, {1}},
        StandingCase{"MinimumOne", tallies({{0, {1, 0}}, {1, {0, 1}}}), 1, {0}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Random tables against a plain count: the best are the winning records met often enough, all
// of them up to three, else three whose low bounds no record left out beats, surest first; the
// worst the same of the losing records by the high bound.
TEST(Standings, AgreeWithAPlainCountOfRandomTables) {
  std::mt19937 random(24);
  for (int round = 0; round < 2000; ++round) {
    TallyTable against{};
    for (Tally& t : against) {
      if (random() % 4 != 0) {
        t = {static_cast<std::int64_t>(random() % 12), static_cast<std::int64_t>(random() % 12)};
      }
    }
    const auto least = static_cast<std::int64_t>(random() % 8);
    const Standings s = rank_opponents(against, least);
    for (const bool best : {true, false}) {
      SCOPED_TRACE(testing::Message() << "round " << round << (best ? " best" : " worst"));
      std::vector<std::size_t> eligible;
      for (std::size_t i = 0; i < against.size(); ++i) {
        const Tally& t = against[i];
        const bool side = best ? t.wins > t.losses : t.wins < t.losses;
        if (t.matches() > 0 && t.matches() >= least && side) eligible.push_back(i);
      }
      // Higher is surer: the low bound of a best, the high bound of a worst turned round.
      const auto sureness = [&](std::size_t place) {
        const Interval i = wilson_interval(against[place].wins, against[place].losses);
        return best ? i.low : -i.high;
      };
      const std::vector<std::size_t>& named = best ? s.best : s.worst;
      ASSERT_EQ(named.size(), std::min<std::size_t>(3, eligible.size()));
      for (std::size_t k = 0; k < named.size(); ++k) {
        EXPECT_NE(std::find(eligible.begin(), eligible.end(), named[k]), eligible.end());
        if (k + 1 < named.size()) {
          EXPECT_GE(sureness(named[k]), sureness(named[k + 1]));
        }
        for (const std::size_t other : eligible) {
          if (std::find(named.begin(), named.end(), other) != named.end()) continue;
          EXPECT_GE(sureness(named[k]), sureness(other));
        }
      }
    }
  }
}

}  // namespace
