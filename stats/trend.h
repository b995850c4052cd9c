// The win rate over a moving window of the latest matches, kept as a bounded set of points
// however long the log: a million matches draw as well with a thousand points as with all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "stats/runs.h"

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

/// Adds `count` matches of one series, the i-th won where won[i] is 1, at match position(i) on
/// the chart's axis, as add_to_trend (and with RUNS add_outcome) would one by one. The page's
/// loop: the window's state and the run in hand are held in locals, which the compiler keeps in
/// registers, and the run is one signed length (wins above 0, losses below) stepped by masks,
/// where add_outcome's choices on whether the outcome turned became branches as hard to predict
/// as the games.
template <bool RUNS, class Position>
inline void add_series(Trend& t, Runs& runs, const std::uint8_t* won, std::size_t count,
                       Position position) {
  if (count == 0) return;
  int wins = t.wins_in_window;
  std::size_t slot = t.slot;
  std::int64_t matches = t.matches;
  std::int64_t until = t.until_sample;
  const std::int64_t held = runs.current.length;
  std::int64_t run = held == 0 ? 0 : runs.current_won ? held : -held;
  // A series' first run starts at its first match; later ones where the outcome turns.
  std::int64_t first = held == 0 ? position(0) : runs.current.first;
  std::int64_t last = runs.current.last;
  // One match; `opening` while the series' opening run may still be in hand.
  const auto add = [&](std::size_t i, auto opening) {
    const bool w = won[i] != 0;
    const std::int64_t match = position(i);
    wins += static_cast<int>(w) - static_cast<int>(t.ring[slot]);
    t.ring[slot] = w;
    slot = slot + 1 == TREND_WINDOW ? 0 : slot + 1;
    ++matches;
    if constexpr (RUNS) {
      const std::int64_t step = 2 * static_cast<std::int64_t>(w) - 1;
      if constexpr (decltype(opening)::value) {
        // A run of 0 is none yet, whose sign says nothing.
        if (run != 0 && (run ^ step) < 0) {
          runs.opening = {first, last, run < 0 ? -run : run};
          runs.opening_won = run > 0;
          runs.broken = true;
        }
      }
      // All ones where the outcome turned: arithmetic the compiler leaves as it is, where a
      // comparison it would make a branch again.
      const std::int64_t turned = (run ^ step) >> 63;
      run = step + (run & ~turned);
      first += (match - first) & turned;
      last = match;
      // Outside -longest loss to longest win: one comparison, the sum as unsigned.
      const std::int64_t lost = runs.longest_loss.length;
      if (static_cast<std::uint64_t>(run + lost) >
          static_cast<std::uint64_t>(runs.longest_win.length + lost)) {
        (run > 0 ? runs.longest_win : runs.longest_loss) = {first, last, run < 0 ? -run : run};
      }
    }
    if (--until == 0) {
      t.wins_in_window = wins;
      t.slot = slot;
      t.matches = matches;
      t.last_match = match;
      sample_trend(t, match);
      until = t.until_sample;
    }
  };
  std::size_t i = 0;
  // The opening run ends once in a series: the matches past it, nearly all, test nothing for
  // it.
  if constexpr (RUNS) {
    for (; i < count && !runs.broken; ++i) add(i, std::true_type{});
  }
  for (; i < count; ++i) add(i, std::false_type{});
  t.wins_in_window = wins;
  t.slot = slot;
  t.matches = matches;
  t.until_sample = until;
  t.last_match = position(count - 1);
  if constexpr (RUNS) {
    runs.current = {first, last, run < 0 ? -run : run};
    runs.current_won = run > 0;
  }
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
