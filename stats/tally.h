// Wins and losses tallied from the log, by own character, opponent and outcome.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "log/chosen_lines.h"
#include "log/line_reader.h"
#include "log/roster.h"

struct Tally {
  std::int64_t wins = 0;
  std::int64_t losses = 0;
  std::int64_t matches() const { return wins + losses; }
  bool operator==(const Tally&) const = default;
};

/// One tally per opponent, in roster order.
using TallyTable = std::array<Tally, ROSTER_SIZE>;

/// Each byte a field may hold as a place in the roster, and any byte that names no character
/// (no name, no field) as ROSTER_SIZE: lets a loop over every line index by a line rather than
/// branch on it.
inline constexpr std::array<std::uint8_t, 256> CHARACTER_SLOT = [] {
  std::array<std::uint8_t, 256> slot{};
  slot.fill(ROSTER_SIZE);
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    slot[FIRST_CHARACTER + i] = static_cast<std::uint8_t>(i);
  }
  return slot;
}();

/// Every line's fields counted into own × opponent × outcome, with the selection left for later
/// so that counting needs no test on it. Own characters past the roster (no name found) have a
/// row of their own, which only the selection of all characters takes in.
struct MatchTable {
  static constexpr std::size_t ROWS = ROSTER_SIZE + 1;     ///< the roster, then no name
  static constexpr std::size_t COLUMNS = ROSTER_SIZE + 1;  ///< the roster, then lines not counted
  static constexpr std::size_t OUTCOMES = 3;               ///< win, loss, none
  std::array<std::int64_t, ROWS * COLUMNS * OUTCOMES> counts{};
};

/// Counts the matches among `lines`.
void tally_lines(MatchTable& table, std::span<const LineFields> lines);

/// Adds the counts of `part`, a table of other lines, to `table`.
void add_table(MatchTable& table, const MatchTable& part);

/// Wins and losses of own character `own` ('a' to 'k') against `opponent`.
Tally cell(const MatchTable& table, Own own, Opponent opponent);

/// Against each opponent, for `selection`: one character, or Own::all.
TallyTable against_each(const MatchTable& table, Own selection);

/// Tallies every line of `window`, in parts at once where each part has at least `part_bytes`
/// (read_in_parts); a read failure when the log could not be read, and then `table` holds nothing
/// that may be shown.
/// With `choice`, the chosen lines alone (read_window_or_chosen), the undated matches left out
/// added to `*undated`.
LogStatus tally_log(const ScoreFile& file, LogWindow window, MatchTable& table,
                    std::int64_t part_bytes = PART_BYTES, const LineChoice* choice = nullptr,
                    std::int64_t* undated = nullptr);
