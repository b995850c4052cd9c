#include "stats/report.h"

#include <algorithm>
#include <cstdint>

// The report is read in parts at once (read_in_parts), and runs depend on log order: so each
// part keeps, per slot, its counts and its runs as stats/runs joins them (the run it opened
// with, the run it ended with, its longest runs, all at positions in the part), and the parts
// are joined in log order once every thread is done.

namespace {

// The report's loop meets every line of the window, and whether a line counts, whom it was
// against and how it ended follow no pattern a branch predictor could learn. So each line is
// sent to a slot (a line that does not count to one past the roster, which nobody reads) and
// every step below is arithmetic on that slot, not a branch on the line. There are several slots
// past the roster, taken by turns, so that a stretch of lines that do not count (most
// lines, for one own character) is not one chain of loads each waiting on the line before.
constexpr std::size_t UNCOUNTED = ROSTER_SIZE;
constexpr std::size_t UNCOUNTED_SLOTS = 4;
constexpr std::size_t SLOTS = ROSTER_SIZE + UNCOUNTED_SLOTS;

// What the loop keeps of one slot: its counts and its runs, packed for the loop, from which
// settled() makes the slot's Runs. The run in hand is one signed length, a run of wins above 0
// and of losses below, so that a line reads and writes a single word of it where a length and
// an outcome apart would be two, each waiting on the line before. One cache line.
struct alignas(64) SlotState {
  std::int64_t run = 0;
  std::int64_t last_line = 0;
  std::array<std::int64_t, 2> count{};    ///< [lost, won]
  std::array<std::int64_t, 2> longest{};  ///< the lengths, [lost, won]
  std::int64_t first_line = 0;            ///< of the run in hand
};
static_assert(sizeof(SlotState) == 64);

// A part's opening run of each slot and of the total, kept apart from the loop's state: it is
// written once a slot, when its first run ends.
struct Openings {
  std::array<RunSpan, SLOTS + 1> run{};
  std::array<bool, SLOTS + 1> won{};
};

// The total's place in the mask of slots whose opening run goes on.
constexpr std::size_t TOTAL_BIT = SLOTS;

// One part's counts and runs, for every opponent and over all of them, and the position after
// its last line (counted from 1 at its first line, but for the first part). Aligned so that no
// two threads write to one cache line.
struct alignas(64) ReportPart {
  std::array<SlotState, SLOTS> against{};
  SlotState total;
  // Each slot's longest runs, and the total's at TOTAL_BIT, [lost, won]: written as one grows,
  // which past the first lines is rare, so kept out of the slots' cache lines.
  std::array<std::array<RunSpan, 2>, SLOTS + 1> longest{};
  Openings openings;
  // A bit for each slot, and the total, whose opening run has not ended yet: held in a
  // register by the loop, where a flag in each slot's state would be one more load a line.
  // Nobody reads the slots past the roster, so they never open.
  std::uint32_t unbroken = ((1u << ROSTER_SIZE) - 1) | (1u << TOTAL_BIT);
  std::int64_t next_line = 1;
  RecentForm form;  ///< of the part's lines that counted, the latest FORM_LENGTH of them at least
};

struct Reading {
  Own selection = Own::all;
  ReportPart* parts = nullptr;
};

std::int64_t magnitude(std::int64_t run) { return run < 0 ? -run : run; }

// All ones where `yes`, else none.
std::int64_t mask(bool yes) { return -static_cast<std::int64_t>(yes); }

// The last line of the part that counted: the last one of some opponent, as every line that
// counts belongs to one. Kept so, the loop spares a register it would otherwise update a line.
std::int64_t last_counted(const ReportPart& part) {
  std::int64_t last = 0;
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) last = std::max(last, part.against[i].last_line);
  return last;
}

// What the loop carries from line to line. The total is met by every line, one after the
// other: kept in locals, so that each line waits on registers rather than on the memory the
// line before wrote. Its longest runs' ends are written rarely and stay in memory.
struct Carried {
  std::int64_t total_run = 0;
  std::int64_t total_first = 0;
  std::int64_t longest_loss = 0;
  std::int64_t longest_win = 0;
  std::uint32_t unbroken = 0;
};

// One line of the loop: for all characters or a selection, so that the one run most neither
// holds the selection nor compares with it; and with the part's opening runs still to find, or
// none left, so that the lines past them, nearly all, test nothing for them.
template <bool EVERYONE, bool OPENING>
inline void count_line(ReportPart& part, Carried& c, Own selection, const LineFields& f,
                       std::int64_t line) {
  const std::size_t opponent = CHARACTER_SLOT[static_cast<unsigned char>(f.opponent)];
  const bool chosen = EVERYONE || f.own == selection;
  const bool counted = chosen & (f.outcome != Outcome::none) & (opponent != UNCOUNTED);
  const bool won = f.outcome == Outcome::win;
  const std::int64_t step = 2 * static_cast<std::int64_t>(won) - 1;
  const std::size_t slot =
      counted ? opponent : UNCOUNTED + (static_cast<std::size_t>(line) % UNCOUNTED_SLOTS);
  SlotState& s = part.against[slot];
  const std::int64_t run = s.run;
  // The signs differ once the outcome changes; a run that has not begun holds 0, which takes
  // the step as its run either way, but ends no run.
  const bool total_turned = (c.total_run ^ step) < 0;
  const bool turned = (run ^ step) < 0;
  if constexpr (OPENING) {
    // Before this line's slot is written, while the opponents' last lines are the lines before.
    if (counted && total_turned && c.total_run != 0 && ((c.unbroken >> TOTAL_BIT) & 1)) {
      part.openings.run[TOTAL_BIT] = {c.total_first, last_counted(part), magnitude(c.total_run)};
      part.openings.won[TOTAL_BIT] = c.total_run > 0;
      c.unbroken &= ~(1u << TOTAL_BIT);
    }
    if (turned && run != 0 && ((c.unbroken >> slot) & 1)) {
      part.openings.run[slot] = {s.first_line, s.last_line, magnitude(run)};
      part.openings.won[slot] = run > 0;
      c.unbroken &= ~(1u << slot);
    }
  }
  // Masks rather than choices: the compiler would make a branch of either, and whether the
  // outcome turned is as random as the outcome, and for one own character, whether the line
  // counts.
  // All ones where the outcome turned. A run begins there, or where none was in hand (0):
  // past the opening runs every run in hand has a length, so the turn alone says it.
  const std::int64_t total_turns = (c.total_run ^ step) >> 63;
  const std::int64_t counts = mask(counted);
  const std::int64_t total_now = step + (c.total_run & ~total_turns);
  c.total_run += (total_now - c.total_run) & counts;
  const std::int64_t total_begins = OPENING ? mask(total_now == step) : total_turns;
  c.total_first += (line - c.total_first) & (counts & total_begins);
  // A line that does not count leaves the run as it was, no longer than the longest: no need
  // to test `counted` here. Past the first lines a longest run grows rarely, so this branch and
  // the one below are nearly always skipped.
  // Outside -longest_loss to longest_win: one comparison, the sum as unsigned.
  if (static_cast<std::uint64_t>(c.total_run + c.longest_loss) >
      static_cast<std::uint64_t>(c.longest_win + c.longest_loss)) {
    if (c.total_run > 0) {
      c.longest_win = c.total_run;
      part.longest[TOTAL_BIT][1] = {c.total_first, line, c.total_run};
    } else {
      c.longest_loss = -c.total_run;
      part.longest[TOTAL_BIT][0] = {c.total_first, line, -c.total_run};
    }
  }
  const std::int64_t turns = (run ^ step) >> 63;
  const std::int64_t now = step + (run & ~turns);
  s.run = now;
  s.first_line += (line - s.first_line) & (OPENING ? mask(now == step) : turns);
  s.last_line = line;
  ++s.count[won];
  const std::int64_t length = magnitude(now);
  if (length > s.longest[won]) {
    s.longest[won] = length;
    part.longest[slot][won] = {s.first_line, line, length};
  }
}

// The latest outcomes of a batch's lines that count, looked for from its end: a handful of
// lines for the characters a player plays, where keeping the form line by line in the loop
// above cost it a tenth of its time. Its matches are exact below FORM_LENGTH, and FORM_LENGTH
// once that many are found, which is all that joining and showing the form need.
template <bool EVERYONE>
RecentForm batch_form(Own selection, const LineBatch& batch) {
  RecentForm form;
  std::uint64_t bit = 1;
  for (std::size_t i = batch.lines.size();
       i-- > 0 && form.matches < static_cast<std::int64_t>(FORM_LENGTH);) {
    const LineFields& f = batch.lines[i];
    const bool counted = (EVERYONE || f.own == selection) && f.outcome != Outcome::none &&
                         CHARACTER_SLOT[static_cast<unsigned char>(f.opponent)] != UNCOUNTED;
    if (!counted) continue;
    if (f.outcome == Outcome::win) form.outcomes |= bit;
    bit <<= 1;
    ++form.matches;
  }
  return form;
}

template <bool EVERYONE>
void count_lines(ReportPart& part, Own selection, const LineBatch& batch) {
  Carried c{part.total.run, part.total.first_line, part.total.longest[0], part.total.longest[1],
            part.unbroken};
  std::int64_t line = batch.first_line;
  const LineFields* f = batch.lines.data();
  const LineFields* const end = f + batch.lines.size();
  // A part's opening runs end within its first lines, but for an opponent it never meets.
  for (; f != end && c.unbroken != 0; ++f, ++line) {
    count_line<EVERYONE, true>(part, c, selection, *f, line);
  }
  for (; f != end; ++f, ++line) count_line<EVERYONE, false>(part, c, selection, *f, line);
  part.total.run = c.total_run;
  part.total.first_line = c.total_first;
  part.total.last_line = last_counted(part);
  part.total.longest = {c.longest_loss, c.longest_win};
  part.unbroken = c.unbroken;
  part.form = join_forms(part.form, batch_form<EVERYONE>(selection, batch));
  part.next_line = line;
}

void take_batch(const Reading& reading, std::size_t index, const LineBatch& batch) {
  ReportPart& part = reading.parts[index];
  if (reading.selection == Own::all) {
    count_lines<true>(part, reading.selection, batch);
  } else {
    count_lines<false>(part, reading.selection, batch);
  }
}

// The runs of one slot of a part, or of its total at TOTAL_BIT, as join_runs takes them.
Runs settled(const ReportPart& part, const SlotState& s, std::size_t bit) {
  Runs runs;
  if (s.run == 0) return runs;
  runs.current = {s.first_line, s.last_line, magnitude(s.run)};
  runs.current_won = s.run > 0;
  runs.longest_loss = part.longest[bit][0];
  runs.longest_win = part.longest[bit][1];
  runs.broken = ((part.unbroken >> bit) & 1) == 0;
  if (runs.broken) {
    runs.opening = part.openings.run[bit];
    runs.opening_won = part.openings.won[bit];
  }
  return runs;
}

void add_counts(Tally& tally, const SlotState& s) {
  tally.wins += s.count[1];
  tally.losses += s.count[0];
}

}  // namespace

LogStatus build_report_figures(const ScoreFile& file, Own selection, LogWindow window,
                               ReportFigures& figures, std::int64_t part_bytes,
                               const Chosen* chosen) {
  figures = {};
  figures.selection = selection;
  figures.window = window;
  if (chosen) figures.choice = chosen->made;
  // Every part's state is made here, before the threads start.
  std::array<ReportPart, MOST_PARTS> parts{};
  Reading reading{selection, parts.data()};
  std::int64_t offset = 0;
  const auto take = [&reading](std::size_t part, const LineBatch& batch) {
    take_batch(reading, part, batch);
  };
  const auto join = [&](std::size_t i) {
    const ReportPart& part = parts[i];
    // The total's counts are the opponents' counts summed, which spares the loop two counters.
    Tally part_total;
    for (std::size_t slot = 0; slot < ROSTER_SIZE; ++slot) {
      OpponentFigures& against = figures.against[slot];
      join_runs(against.runs, settled(part, part.against[slot], slot), offset);
      add_counts(against.tally, part.against[slot]);
      add_counts(part_total, part.against[slot]);
    }
    join_runs(figures.runs, settled(part, part.total, TOTAL_BIT), offset);
    figures.total.wins += part_total.wins;
    figures.total.losses += part_total.losses;
    figures.form = join_forms(figures.form, part.form);
    offset += part.next_line - 1;
  };
  return read_window_or_chosen(file, window, chosen ? &chosen->lines : nullptr, {take, join},
                               part_bytes, &figures.choice.undated_matches);
}

TallyTable opponent_tallies(const ReportFigures& figures) {
  TallyTable against{};
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) against[i] = figures.against[i].tally;
  return against;
}
