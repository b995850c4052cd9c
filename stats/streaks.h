// Runs of wins and losses in log order: the current streak and the longest ones.
#pragma once

#include <cstdint>

/// A run of equal outcomes, by its length and the log position of its last match.
struct Run {
  std::int64_t length = 0;
  std::int64_t last_line = 0;
  bool operator==(const Run&) const = default;
};

struct Streaks {
  Run current;               ///< the run the latest match belongs to
  bool current_won = false;  ///< whether that run is of wins; meaningless while it is empty
  Run longest_win;           ///< the first of the longest, where two are as long
  Run longest_loss;
  bool operator==(const Streaks&) const = default;
};

/// Adds one match, at log position `line`, to the runs. The plain statement of how runs are
/// counted, one match after another: the report's reading in parts is tested against it.
void add_match(Streaks& streaks, bool won, std::int64_t line);
