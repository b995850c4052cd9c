// How runs are counted: adding outcomes one by one, against runs written out by hand and a
// plain recount; and joining parts counted on their own, against adding every outcome of the
// whole, for every way of cutting short series and for long ones cut as a log's parts are.
#include "stats/runs.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// Positions three apart, as a selection's matches lie among others: 3, 6, 9...
std::int64_t position(std::size_t index) { return 3 * static_cast<std::int64_t>(index + 1); }

// Outcomes as 'w' and 'l'.
Runs added(std::string_view outcomes) {
  Runs r;
  for (std::size_t i = 0; i < outcomes.size(); ++i) add_outcome(r, outcomes[i] == 'w', position(i));
  return r;
}

// The parts of `outcomes`, cut where '|' stands, each counted on its own from position 3 and
// joined in order, as a reading in parts joins them.
Runs joined(std::string_view outcomes) {
  Runs all;
  std::int64_t before = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t edge = std::min(outcomes.find('|', start), outcomes.size());
    const std::string_view part = outcomes.substr(start, edge - start);
    join_runs(all, added(part), 3 * before);
    before += static_cast<std::int64_t>(part.size());
    if (edge == outcomes.size()) return all;
    start = edge + 1;
  }
}

std::string without_edges(std::string_view outcomes) {
  std::string plain;
  for (const char c : outcomes) {
    if (c != '|') plain += c;
  }
  return plain;
}

struct AddCase {
  std::string_view outcomes;
  Runs expected;
};

// Runs as a table writes them: the current run and its outcome, the longest win and loss, and
// the opening run where another has followed it.
Runs runs(RunSpan current, bool current_won, RunSpan longest_win, RunSpan longest_loss,
          RunSpan opening = {}, bool opening_won = false) {
  return {current, current_won, longest_win,       longest_loss,
          opening, opening_won, opening.length > 0};
}

TEST(Runs, AddingKeepsTheCurrentTheFirstLongestAndTheOpening) {
  const AddCase cases[] = {
      {"", Runs{}},
      {"w", runs({3, 3, 1}, true, {3, 3, 1}, {})},
      {"lll", runs({3, 9, 3}, false, {}, {3, 9, 3})},
      {"wwlllwwwlw", runs({30, 30, 1}, true, {18, 24, 3}, {9, 15, 3}, {3, 6, 2}, true)},
      // Of two runs as long, the first stays the longest.
      {"wwlww", runs({12, 15, 2}, true, {3, 6, 2}, {9, 9, 1}, {3, 6, 2}, true)},
      {"wlll", runs({6, 12, 3}, false, {3, 3, 1}, {6, 12, 3}, {3, 3, 1}, true)},
  };
  for (const AddCase& c : cases) {
    EXPECT_EQ(added(c.outcomes), c.expected) << c.outcomes;
  }
}

// The first of the longest runs of `won`, counted plainly.
RunSpan plain_longest(const std::vector<bool>& outcomes, bool won) {
  RunSpan best, run;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (outcomes[i] != won) {
      run = {};
      continue;
    }
    if (run.length == 0) run.first = position(i);
    run.last = position(i);
    ++run.length;
    if (run.length > best.length) best = run;
  }
  return best;
}

TEST(Runs, AddingFindsTheLongestOfALongStreakySeries) {
  std::mt19937 random(123457);
  std::vector<bool> outcomes;
  Runs r;
  for (std::size_t i = 0; i < 123457; ++i) {
    // Streaky, so that runs are long enough to tell the first of the longest apart.
    const bool won = outcomes.empty() || random() % 4 == 0 ? random() % 2 == 0 : outcomes.back();
    outcomes.push_back(won);
    add_outcome(r, won, position(i));
  }
  EXPECT_EQ(r.longest_win, plain_longest(outcomes, true));
  EXPECT_EQ(r.longest_loss, plain_longest(outcomes, false));
}

// Joining parts gives the runs of adding the whole, every field of them, so that a joined
// result may itself be joined on.
TEST(Runs, JoiningPartsGivesTheRunsOfAddingTheWhole) {
  const std::string_view cases[] = {
      // One run through every part, and one that fills the inner parts whole.
      "w|w|w",
      "l|wwww|wwww|l",
      "ll|wwww|ll",
      // Edges at a run's end, within one, and empty parts anywhere.
      "ww|ll",
      "wl|lw",
      "|ww",
      "ww|",
      "w||w",
      "||",
      "wl||lw|",
      // Equal runs either side of an edge, and one made equal across it: the first stays.
      "ww|ww|l|ll|w",
      "www|l|ww|w",
      "lll|w|l|ll",
      "w|l|w|l|w",
      // The part before ends broken while the next one opens with the same outcome.
      "wlw|wl",
      "lwl|lll|w",
  };
  for (const std::string_view c : cases) {
    EXPECT_EQ(joined(c), added(without_edges(c))) << c;
  }
  // Every series of up to eight outcomes, cut at every set of places.
  for (std::size_t length = 1; length <= 8; ++length) {
    for (std::uint32_t bits = 0; bits < (1u << length); ++bits) {
      std::string outcomes;
      for (std::size_t i = 0; i < length; ++i) outcomes += (bits >> i) & 1 ? 'w' : 'l';
      for (std::uint32_t cuts = 0; cuts < (1u << (length - 1)); ++cuts) {
        std::string cut;
        for (std::size_t i = 0; i < length; ++i) {
          cut += outcomes[i];
          if (i + 1 < length && (cuts >> i) & 1) cut += '|';
        }
        ASSERT_EQ(joined(cut), added(outcomes)) << cut;
      }
    }
  }
}

// Long series cut as a log's parts are: of unequal lengths, some empty, some of one match.
enum class Outcomes { streaky, all_wins, alternating };

struct PartsCase {
  std::vector<std::int64_t> lengths;
  Outcomes kind;
};

TEST(Runs, JoiningLongPartsGivesTheRunsOfAddingTheWhole) {
  const PartsCase cases[] = {
      {{}, Outcomes::streaky},
      {{0, 0}, Outcomes::streaky},
      {{4003}, Outcomes::streaky},
      {{10, 0, 7, 30, 1, 49, 50, 51}, Outcomes::streaky},
      {{3, 3, 3, 3, 3, 3, 3, 3}, Outcomes::alternating},
      {{20, 0, 500, 1, 40}, Outcomes::all_wins},
      {{1, 1, 2, 0, 1}, Outcomes::alternating},
      {{2001, 999, 1000, 4003, 1, 70000, 2, 123457}, Outcomes::streaky},
      {{1000, 1000, 1000, 1000}, Outcomes::alternating},
  };
  for (const PartsCase& c : cases) {
    const std::int64_t n = std::accumulate(c.lengths.begin(), c.lengths.end(), std::int64_t{0});
    std::mt19937 random(static_cast<unsigned>(n + c.lengths.size()));
    std::string outcomes;
    std::string cut;
    for (const std::int64_t length : c.lengths) {
      for (std::int64_t i = 0; i < length; ++i) {
        bool won = random() % 2 == 0;
        if (c.kind == Outcomes::streaky && !outcomes.empty() && random() % 8 != 0) {
          won = outcomes.back() == 'w';
        }
        if (c.kind == Outcomes::all_wins) won = true;
        if (c.kind == Outcomes::alternating) won = outcomes.size() % 2 == 0;
        outcomes += won ? 'w' : 'l';
        cut += won ? 'w' : 'l';
      }
      cut += '|';
    }
    if (!cut.empty()) cut.pop_back();
    EXPECT_EQ(joined(cut), added(outcomes)) << "parts of " << c.lengths.size();
  }
}

}  // namespace
