#include "stats/streaks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Outcomes as 'w' and 'l', at log positions 1, 2, 3...
Streaks runs_of(const std::string& outcomes) {
  Streaks s;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    add_match(s, outcomes[i] == 'w', static_cast<std::int64_t>(i) + 1);
  }
  return s;
}

TEST(Streaks, KeepTheCurrentAndTheFirstLongestRuns) {
  EXPECT_EQ(runs_of(""), Streaks{});
  const Streaks s = runs_of("wwlllwwwlw");
  EXPECT_EQ(s.current, (::Run{1, 10}));
  EXPECT_TRUE(s.current_won);
  EXPECT_EQ(s.longest_win, (::Run{3, 8}));
  EXPECT_EQ(s.longest_loss, (::Run{3, 5}));
  // Of two runs as long, the first stays the longest.
  EXPECT_EQ(runs_of("wwlww").longest_win, (::Run{2, 2}));
  const Streaks losing = runs_of("wlll");
  EXPECT_EQ(losing.current, (::Run{3, 4}));
  EXPECT_FALSE(losing.current_won);
}

}  // namespace
