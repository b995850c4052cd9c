// The win rate over a moving window of the latest matches, kept as a bounded set of points
// however long the log: a million matches draw as well with a thousand points as with all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/// How many of the latest matches the moving rate covers.
inline constexpr int TREND_WINDOW = 50;
/// The most points a trend keeps; one more may be added for the last match.
inline constexpr std::size_t TREND_POINTS = 1000;

struct TrendPoint {
  std::int64_t match = 0;  ///< the match number the rate is taken at, 1 for the first
  int wins = 0;            ///< wins among the window's matches up to it
  int matches = 0;         ///< the window's matches up to it: TREND_WINDOW, fewer at the start
  bool operator==(const TrendPoint&) const = default;
};

/// A run of equal outcomes by the match numbers of its first and last match; empty while
/// `length` is 0.
struct RunSpan {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t length = 0;
  bool operator==(const RunSpan&) const = default;
};

struct Trend {
  /// The moving rate at every `step`-th match of this series, and at its last match.
  std::array<TrendPoint, TREND_POINTS + 1> points{};
  std::size_t count = 0;
  std::int64_t step = 1;
  std::int64_t matches = 0;  ///< matches added so far
  // The window itself: the latest outcomes in a ring, and the wins among them.
  std::array<bool, TREND_WINDOW> ring{};
  int wins_in_window = 0;
  // Runs as match numbers, so that the chart can mark where they lie; the first of the
  // longest where two are as long, as the report's streaks take them.
  RunSpan current;
  bool current_won = false;
  RunSpan longest_win;
  RunSpan longest_loss;
};

/// Adds the next match of the series, which is match `match` on the chart's axis (for one
/// character's series, its place among all the matches, so that both series share the axis).
void add_to_trend(Trend& trend, bool won, std::int64_t match);

/// Takes the last match in as a point, when the sampling passed it by. Call once at the end.
void finish_trend(Trend& trend);
