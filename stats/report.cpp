#include "stats/report.h"

#include <cstdint>

namespace {

// The report's loop meets every line of the window, and whether a line counts, whom it was
// against and how it ended follow no pattern a branch predictor could learn. So each line is
// sent to a slot (a line that does not count to one past the roster, which nobody reads) and
// every step below is arithmetic on that slot, not a branch on the line.
constexpr std::size_t UNCOUNTED = ROSTER_SIZE;
constexpr std::size_t SLOTS = ROSTER_SIZE + 1;

// The runs of one slot, as Streaks keeps them, with the outcome as an index: -1 before the
// first match, so that the first one starts a run.
struct RunState {
  std::int64_t length = 0;
  std::int64_t last_line = 0;
  int won = -1;
  std::array<Run, 2> longest{};  ///< [lost, won]
  std::array<std::int64_t, 2> count{};
};

void step(RunState& s, int won, std::int64_t line) {
  s.length = s.length * (s.won == won) + 1;
  s.won = won;
  s.last_line = line;
  ++s.count[static_cast<std::size_t>(won)];
  // Past the first lines a longest run grows rarely, so this branch is nearly always skipped.
  Run& longest = s.longest[static_cast<std::size_t>(won)];
  if (s.length > longest.length) longest = {s.length, line};
}

void take(const RunState& s, Tally& tally, Streaks& streaks) {
  tally = {s.count[1], s.count[0]};
  if (s.won < 0) return;
  streaks.current = {s.length, s.last_line};
  streaks.current_won = s.won == 1;
  streaks.longest_win = s.longest[1];
  streaks.longest_loss = s.longest[0];
}

}  // namespace

bool build_report_figures(const ScoreFile& file, CharacterCode selection, LogWindow window,
                          ReportFigures& figures) {
  figures = {};
  figures.selection = selection;
  figures.window = window;
  LineReader reader;
  if (!start_reading(reader, file, window)) return false;
  std::array<RunState, SLOTS> against{};
  // The total is met by every line, one after the other: kept in locals, so that each line
  // waits on registers rather than on the memory the line before wrote.
  std::int64_t length = 0;
  std::int64_t last_line = 0;
  int last_won = -1;
  std::array<std::int64_t, 2> count{};
  std::array<Run, 2> longest{};
  const bool everyone = selection == ALL_CHARACTERS;
  for (LineBatch batch; read_batch(reader, batch);) {
    std::int64_t line = batch.first_line;
    for (const LineFields& f : batch.lines) {
      const std::size_t opponent = CHARACTER_SLOT[static_cast<unsigned char>(f.opponent)];
      const bool counted =
          (everyone | (f.own == selection)) & (f.outcome != NO_FIELD) & (opponent != UNCOUNTED);
      const int won = f.outcome == WIN_CODE;
      step(against[counted ? opponent : UNCOUNTED], won, line);
      const std::int64_t run = length * (last_won == won) + 1;
      length = counted ? run : length;
      last_won = counted ? won : last_won;
      last_line = counted ? line : last_line;
      count[0] += counted & !won;
      count[1] += counted & won;
      Run& longest_now = longest[static_cast<std::size_t>(won)];
      if (counted && length > longest_now.length) longest_now = {length, line};
      ++line;
    }
  }
  if (read_failed(reader)) return false;
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    take(against[i], figures.against[i].tally, figures.against[i].streaks);
  }
  const RunState total{length, last_line, last_won, longest, count};
  take(total, figures.total, figures.streaks);
  return true;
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
      for (Tally* sum :
           {&figures.own_totals[own], &figures.opponent_totals[opponent], &figures.total}) {
        sum->wins += t.wins;
        sum->losses += t.losses;
      }
    }
  }
}
