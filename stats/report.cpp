#include "stats/report.h"

namespace {

void add(Tally& tally, bool won) { ++(won ? tally.wins : tally.losses); }

}  // namespace

bool build_report_figures(const ScoreFile& file, CharacterCode selection, LogWindow window,
                          ReportFigures& figures) {
  figures = {};
  figures.selection = selection;
  figures.window = window;
  LineReader reader;
  if (!start_reading(reader, file, window)) return false;
  for (LineBatch batch; read_batch(reader, batch);) {
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      const LineFields& f = batch.lines[i];
      if (!is_match(f) || (selection != ALL_CHARACTERS && f.own != selection)) continue;
      const bool won = f.outcome == WIN_CODE;
      const std::int64_t line = batch.first_line + static_cast<std::int64_t>(i);
      OpponentFigures& against = figures.against[static_cast<std::size_t>(roster_index(f.opponent))];
      add(against.tally, won);
      add_match(against.streaks, won, line);
      add(figures.total, won);
      add_match(figures.streaks, won, line);
    }
  }
  return !read_failed(reader);
}

bool build_matrix_figures(const ScoreFile& file, LogWindow window, MatrixFigures& figures) {
  MatchTable table;
  if (!tally_log(file, window, table)) return false;
  matrix_from_table(table, window, figures);
  return true;
}

void matrix_from_table(const MatchTable& table, LogWindow window, MatrixFigures& figures) {
  figures = {};
  figures.window = window;
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
      const Tally t = cell(table, static_cast<CharacterCode>(FIRST_CHARACTER + own),
                           static_cast<CharacterCode>(FIRST_CHARACTER + opponent));
      figures.cells[own][opponent] = t;
      for (Tally* sum : {&figures.own_totals[own], &figures.opponent_totals[opponent],
                         &figures.total}) {
        sum->wins += t.wins;
        sum->losses += t.losses;
      }
    }
  }
}
