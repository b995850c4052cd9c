/*
 * Counts lines into one flat table of own character, opponent and outcome, and reads wins and
 * losses out of it afterwards. A log is counted in parts, each into its own table, and the tables
 * are then summed.
 */
#include "stats/tally.h"

namespace {

// Any byte but a win or a loss maps to 2, the outcome tally_at never reads.
constexpr std::array<std::uint8_t, 256> OUTCOME_SLOT = [] {
  std::array<std::uint8_t, 256> slot{};
  slot.fill(2);
  slot[static_cast<unsigned char>(Outcome::win)] = 0;
  slot[static_cast<unsigned char>(Outcome::loss)] = 1;
  return slot;
}();

// The outcome varies fastest, so a pair's wins and losses lie side by side: row 0, column 1, loss
// is (0 + 1) * 3 + 1 = 4.
constexpr std::size_t index_of(std::size_t row, std::size_t column, std::size_t outcome) {
  return (row * MatchTable::COLUMNS + column) * MatchTable::OUTCOMES + outcome;
}

Tally tally_at(const MatchTable& table, std::size_t row, std::size_t column) {
  return {table.counts[index_of(row, column, 0)], table.counts[index_of(row, column, 1)]};
}

}  // namespace

void tally_lines(MatchTable& table, std::span<const LineFields> lines) {
  // Every line lands in some cell, a line that is no match in one nobody reads: no branch on
  // the mix of lines, which no predictor could guess.
  for (const LineFields& f : lines) {
    ++table.counts[index_of(CHARACTER_SLOT[static_cast<unsigned char>(f.own)],
                            CHARACTER_SLOT[static_cast<unsigned char>(f.opponent)],
                            OUTCOME_SLOT[static_cast<unsigned char>(f.outcome)])];
  }
}

void add_table(MatchTable& table, const MatchTable& part) {
  for (std::size_t i = 0; i < table.counts.size(); ++i) table.counts[i] += part.counts[i];
}

Tally cell(const MatchTable& table, Own own, Opponent opponent) {
  return tally_at(table, static_cast<std::size_t>(roster_index(own)),
                  static_cast<std::size_t>(roster_index(opponent)));
}

TallyTable against_each(const MatchTable& table, Own selection) {
  TallyTable each{};
  for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
    if (selection != Own::all) {
      each[opponent] = tally_at(table, static_cast<std::size_t>(roster_index(selection)), opponent);
      continue;
    }
    // Includes the last row, own characters without a name, so the total for all can exceed the
    // sum over the roster.
    for (std::size_t row = 0; row < MatchTable::ROWS; ++row) {
      const Tally t = tally_at(table, row, opponent);
      each[opponent].wins += t.wins;
      each[opponent].losses += t.losses;
    }
  }
  return each;
}

LogStatus tally_log(const ScoreFile& file, LogWindow window, MatchTable& table,
                    std::int64_t part_bytes, const LineChoice* choice, std::int64_t* undated) {
  // A table for each part, so that the threads never share a counter.
  std::array<MatchTable, MOST_PARTS> each{};
  const auto take = [&each](std::size_t part, const LineBatch& batch) {
    tally_lines(each[part], batch.lines);
  };
  // Adds to what `table` already holds; nothing here clears it first.
  const auto join = [&](std::size_t part) { add_table(table, each[part]); };
  return read_window_or_chosen(file, window, choice, {take, join}, part_bytes, undated);
}
