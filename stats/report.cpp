#include "stats/report.h"

#include <cstdint>

// The report is read in parts at once (read_in_parts), and streaks depend on log order: so each
// part keeps, per slot, what it takes to join it to the parts before it (its counts, the run it
// opened with, the run it ended with, its longest runs, all at positions in the part), and the
// parts are joined in log order once every thread is done.

namespace {

// The report's loop meets every line of the window, and whether a line counts, whom it was
// against and how it ended follow no pattern a branch predictor could learn. So each line is
// sent to a slot (a line that does not count to one past the roster, which nobody reads) and
// every step below is arithmetic on that slot, not a branch on the line.
constexpr std::size_t UNCOUNTED = ROSTER_SIZE;
constexpr std::size_t SLOTS = ROSTER_SIZE + 1;

// The runs of one slot in one part, as Streaks keeps them, with the outcome as an index: -1
// before the first match, so that the first one starts a run.
struct RunState {
  std::int64_t length = 0;
  std::int64_t last_line = 0;
  int won = -1;
  bool broken = false;  ///< the part holds more than the run it opened with
  std::array<Run, 2> longest{};  ///< [lost, won]
  std::array<std::int64_t, 2> count{};
  // The run the part opened with, once another has followed it (till then it is the run in
  // hand): the run the parts before ended with may go on in it.
  Run first;
  int first_won = -1;
};

void step(RunState& s, int won, std::int64_t line) {
  const bool same = s.won == won;
  // A part's first run ends once in it, so this branch is nearly always skipped.
  if (!s.broken && s.won >= 0 && !same) {
    s.first = {s.length, s.last_line};
    s.first_won = s.won;
    s.broken = true;
  }
  s.length = s.length * same + 1;
  s.won = won;
  s.last_line = line;
  ++s.count[static_cast<std::size_t>(won)];
  // Past the first lines a longest run grows rarely, so this branch is nearly always skipped.
  Run& longest = s.longest[static_cast<std::size_t>(won)];
  if (s.length > longest.length) longest = {s.length, line};
}

// One part's runs, for every opponent and over all of them, and the position after its last
// line (counted from 1 at its first line, but for the first part). Aligned so that no two
// threads write to one cache line.
struct alignas(64) PartRuns {
  std::array<RunState, SLOTS> against{};
  RunState total;
  std::int64_t next_line = 1;
};

struct Reading {
  CharacterCode selection = ALL_CHARACTERS;
  PartRuns* parts = nullptr;
};

void take_batch(void* context, std::size_t index, const LineBatch& batch) {
  const Reading& reading = *static_cast<const Reading*>(context);
  PartRuns& part = reading.parts[index];
  const CharacterCode selection = reading.selection;
  const bool everyone = selection == ALL_CHARACTERS;
  // The total is met by every line, one after the other: kept in locals, so that each line
  // waits on registers rather than on the memory the line before wrote.
  RunState& total = part.total;
  std::int64_t length = total.length;
  std::int64_t last_line = total.last_line;
  int last_won = total.won;
  std::array<Run, 2> longest = total.longest;
  bool broken = total.broken;
  std::int64_t line = batch.first_line;
  for (const LineFields& f : batch.lines) {
    const std::size_t opponent = CHARACTER_SLOT[static_cast<unsigned char>(f.opponent)];
    const bool counted =
        (everyone | (f.own == selection)) & (f.outcome != NO_FIELD) & (opponent != UNCOUNTED);
    const int won = f.outcome == WIN_CODE;
    step(part.against[counted ? opponent : UNCOUNTED], won, line);
    const bool same = last_won == won;
    if (!broken && counted && last_won >= 0 && !same) {
      total.first = {length, last_line};
      total.first_won = last_won;
      broken = true;
    }
    const std::int64_t run = same ? length + 1 : 1;
    length = counted ? run : length;
    last_won = counted ? won : last_won;
    last_line = counted ? line : last_line;
    Run& longest_now = longest[static_cast<std::size_t>(won)];
    if (counted && length > longest_now.length) longest_now = {length, line};
    ++line;
  }
  total.length = length;
  total.last_line = last_line;
  total.won = last_won;
  // The total's counts are the opponents' counts summed, which spares the loop two registers.
  total.count = {};
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    total.count[0] += part.against[i].count[0];
    total.count[1] += part.against[i].count[1];
  }
  total.longest = longest;
  total.broken = broken;
  part.next_line = line;
}

// Adds a part's runs, its positions `offset` behind those of the log, to `joined`, the runs of
// every part before it. Runs are compared in log order, so that the first of the longest stays.
void join(RunState& joined, const RunState& part, std::int64_t offset) {
  if (part.won < 0) return;
  const Run first = part.broken ? part.first : Run{part.length, part.last_line};
  const int first_won = part.broken ? part.first_won : part.won;
  Run opening{first.length, first.last_line + offset};
  if (joined.won == first_won) opening.length += joined.length;
  for (std::size_t won = 0; won < 2; ++won) {
    Run& best = joined.longest[won];
    if (first_won == static_cast<int>(won) && opening.length > best.length) best = opening;
    if (part.longest[won].length > best.length) {
      best = {part.longest[won].length, part.longest[won].last_line + offset};
    }
    joined.count[won] += part.count[won];
  }
  if (part.broken) {
    joined.length = part.length;
    joined.last_line = part.last_line + offset;
  } else {
    joined.length = opening.length;
    joined.last_line = opening.last_line;
  }
  joined.won = part.won;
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
                          ReportFigures& figures, std::int64_t part_bytes) {
  figures = {};
  figures.selection = selection;
  figures.window = window;
  // Every part's runs are made here, before the threads start.
  std::array<PartRuns, MOST_PARTS> parts{};
  Reading reading{selection, parts.data()};
  const std::optional<std::size_t> kept =
      read_in_parts(file, window, take_batch, &reading, part_bytes);
  if (!kept) return false;
  std::array<RunState, SLOTS> against{};
  RunState total;
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < *kept; ++i) {
    for (std::size_t slot = 0; slot < SLOTS; ++slot) join(against[slot], parts[i].against[slot], offset);
    join(total, parts[i].total, offset);
    offset += parts[i].next_line - 1;
  }
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    take(against[i], figures.against[i].tally, figures.against[i].streaks);
  }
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
