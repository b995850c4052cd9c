/*
 * Counts the log into one table of matches, then spreads that table into cells and sums, so a
 * caller that already has a table can skip the reading.
 */
#include "stats/matrix_figures.h"

LogStatus build_matrix_figures(const ScoreFile& file, LogWindow window, MatrixFigures& figures,
                               const Chosen* chosen) {
  MatchTable table;
  ChoiceMade made = chosen ? chosen->made : ChoiceMade{};
  if (const LogStatus read = tally_log(file, window, table, PART_BYTES,
                                       chosen ? &chosen->lines : nullptr, &made.undated_matches);
      !read) {
    // Nothing has been written to `figures` yet: it still holds what the caller passed in.
    return read;
  }
  matrix_from_table(table, window, figures);
  // Set only now, as matrix_from_table resets the whole of `figures`.
  figures.choice = std::move(made);
  return LOG_OK;
}

void matrix_from_table(const MatchTable& table, LogWindow window, MatrixFigures& figures) {
  figures = {};
  figures.window = window;
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
      const Tally t = cell(table, code_of_index<Own>(static_cast<int>(own)),
                           code_of_index<Opponent>(static_cast<int>(opponent)));
      figures.cells[own][opponent] = t;
      // A 3-1 cell adds 3 wins and 1 loss to its row, its column and the total alike.
      for (Tally* sum :
           {&figures.own_totals[own], &figures.opponent_totals[opponent], &figures.total}) {
        sum->wins += t.wins;
        sum->losses += t.losses;
      }
    }
  }
}
