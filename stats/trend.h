// The win rate over a moving window of the latest matches, kept as a bounded set of points
// however long the log: a million matches draw as well with a thousand points as with all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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

struct Trend {
  /// The moving rate at every `step`-th match of this series, and at its last match.
  std::array<TrendPoint, TREND_POINTS + 1> points{};
  std::size_t count = 0;
  std::int64_t step = 1;
  std::int64_t matches = 0;       ///< matches added so far
  std::int64_t until_sample = 1;  ///< matches until the next point; `step` right after one
  // The window itself: the latest outcomes in a ring, and the wins among them. Counters rather
  // than remainders, since a division for every match of a long log shows in its time.
  std::array<bool, TREND_WINDOW> ring{};
  std::size_t slot = 0;  ///< where the next outcome goes, the oldest one once the ring is full
  int wins_in_window = 0;
  std::int64_t last_match = 0;  ///< the axis position of the latest match
};

/// Samples the point of the match just added; add_to_trend calls it at every step.
void sample_trend(Trend& trend, std::int64_t match);

/// Adds the next match of the series, which is match `match` on the chart's axis (for one
/// character's series, its place among all the matches, so that both series share the axis).
/// Inline and without a branch on the outcome: it runs for every match of the log, and the
/// outcomes are as hard to predict as the games.
inline void add_to_trend(Trend& t, bool won, std::int64_t match) {
  // The ring starts all losses, so the outcome leaving it counts nothing until it is full.
  t.wins_in_window += static_cast<int>(won) - static_cast<int>(t.ring[t.slot]);
  t.ring[t.slot] = won;
  t.slot = t.slot + 1 == TREND_WINDOW ? 0 : t.slot + 1;
  ++t.matches;
  t.last_match = match;
  if (--t.until_sample == 0) sample_trend(t, match);
}

/// Takes the last match in as a point, when the sampling passed it by. Call once at the end.
void finish_trend(Trend& trend);

/// Joins the trends of consecutive parts of one series, each counted on its own (from match 1
/// of its part, its match numbers `offsets[i]` behind the axis), into `joined`: every point
/// keeps the exact moving rate at its match, the windows at the start of a part taking in the
/// matches of the parts before; the points are thinned to at most TREND_POINTS + 1, keeping
/// the last match, with no two further apart than twice the joined `step` in the series.
void join_trends(std::span<const Trend* const> parts, std::span<const std::int64_t> offsets,
                 Trend& joined);
