// The best and worst opponents: ranked by how sure their rates are, with ties, too few matches
// and too few opponents.
#include "stats/standings.h"

#include <gtest/gtest.h>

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
        // 40-10 (low 66.96) is surer than 5-0 (low 56.55), though 5-0 is the higher rate; the
        // 1-0 has too few matches to count at all.
        StandingCase{"SurerBeforeHigher",
                     tallies({{0, {5, 0}}, {1, {40, 10}}, {2, {1, 0}}, {3, {3, 3}}, {4, {10, 30}},
                              {5, {2, 8}}, {6, {6, 6}}}),
                     5, {1, 0, 6}, {4, 5, 3}},
        // Equal bounds: the opponent met more often first, then roster order.
        StandingCase{"TiesByMatchesThenRoster",
                     tallies({{0, {5, 5}}, {1, {5, 5}}, {2, {10, 10}}, {3, {0, 5}}, {4, {0, 5}},
                              {5, {0, 10}}}),
                     5, {2, 0, 1}, {5, 3, 4}},
        StandingCase{"EqualLowBoundsByMatches", tallies({{0, {0, 5}}, {1, {0, 7}}, {2, {0, 6}}}),
                     5, {1, 2}, {0}},
        StandingCase{"NoneWithEnoughMatches", tallies({{0, {4, 0}}, {1, {0, 4}}}), 5, {}, {}},
        // Fewer than six to rank: no opponent is both, the best taking the odd one.
        StandingCase{"OneOpponent", tallies({{7, {1, 9}}}), 5, {7}, {}},
        StandingCase{"ThreeOpponents", tallies({{0, {9, 1}}, {1, {5, 5}}, {2, {1, 9}}}), 5,
                     {0, 1}, {2}},
        // --min 0 or 1: every opponent met, never one unmet.
        StandingCase{"NoMinimum", tallies({{0, {1, 0}}, {1, {0, 1}}}), 0, {0}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
