/*
 * Counts matches per rival in one pass over the log, pairing each line with the entry of `dates`
 * for the same line. Tallies are first gathered by rival index, then given names and sorted. Each
 * counted match goes to the total and to either one rival or no_rival, so those tallies add up to
 * the total.
 */
#include "stats/rival_figures.h"

#include <algorithm>

std::vector<Tally> rival_tallies(const RivalFigures& figures) {
  std::vector<Tally> tallies;
  tallies.reserve(figures.rivals.size());
  for (const RivalRow& row : figures.rivals) tallies.push_back(row.tally);
  return tallies;
}

LogStatus build_rival_figures(const ScoreFile& file, const LineDates& dates, Own selection,
                              LogWindow window, RivalFigures& figures, const Chosen* chosen) {
  // Also puts least_matches back to its default, so a caller's own value has to be set after this
  // call.
  figures = {};
  figures.selection = selection;
  figures.window = window;
  std::vector<Tally> by_rival(dates.rivals.size());
  LineReader reader;
  if (chosen) figures.choice = chosen->made;
  // The choice has taken the window into account already: every line is looked at, and only the
  // chosen counted.
  if (const LogStatus started = start_reading(reader, file, chosen ? LogWindow{} : window);
      !started) {
    return started;
  }
  LineBatch batch;
  while (read_batch(reader, batch)) {
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      const LineFields& line = batch.lines[i];
      if (!is_match(line) || (selection != Own::all && line.own != selection)) continue;
      const std::int64_t position = batch.first_line + static_cast<std::int64_t>(i);
      if (chosen && !chosen->lines.chosen.has(position)) {
        // Adds 1 or 0. Other characters' lines are already skipped, so this counts only matches of
        // the selection.
        figures.choice.undated_matches += chosen->lines.undated.has(position);
        continue;
      }
      const bool won = line.outcome == Outcome::win;
      (won ? figures.total.wins : figures.total.losses) += 1;
      // Line numbers start at 1 and indices at 0: with first_line 1001 and i 4, position is 1005
      // and this is 1004.
      const auto at = static_cast<std::size_t>(batch.first_line - 1) + i;
      const LineDate date = at < dates.lines.size() ? dates.lines[at] : LineDate{};
      // An index past the known rivals counts as no rival.
      Tally& tally = date.rival < by_rival.size() ? by_rival[date.rival] : figures.no_rival;
      (won ? tally.wins : tally.losses) += 1;
      if (!date.dated()) ++figures.undated;
    }
  }
  // The loop ends on a failure as well as at the end, so partial counts are dropped here.
  if (const LogStatus read = reading_status(reader); !read) {
    figures = {};
    return read;
  }
  for (std::size_t i = 0; i < by_rival.size(); ++i) {
    if (by_rival[i].matches() > 0) figures.rivals.push_back({dates.rivals[i], by_rival[i]});
  }
  std::sort(figures.rivals.begin(), figures.rivals.end(), [](const RivalRow& a, const RivalRow& b) {
    return a.tally.matches() != b.tally.matches() ? a.tally.matches() > b.tally.matches()
                                                  : a.name < b.name;
  });
  return LOG_OK;
}
