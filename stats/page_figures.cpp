#include "stats/page_figures.h"

#include <algorithm>
#include <memory>

namespace {

// One part of the log as the page counts it, on the part's own thread: its table, both trends
// and the selection's runs, at match numbers counted from its own first match. Made before the
// threads start, and aligned so that no two threads write to one cache line.
struct alignas(64) PagePart {
  MatchTable table;
  Trend all;
  Trend own;
  Runs runs;
};

struct PageReading {
  CharacterCode selection = ALL_CHARACTERS;
  PagePart* parts = nullptr;
};

void take_page_batch(void* context, std::size_t index, const LineBatch& batch) {
  const PageReading& reading = *static_cast<const PageReading*>(context);
  PagePart& part = reading.parts[index];
  const CharacterCode selection = reading.selection;
  tally_lines(part.table, batch.lines);
  // One loop for each case, so that the loop over every match tests no selection.
  if (selection == ALL_CHARACTERS) {
    for (const LineFields& f : batch.lines) {
      if (!is_match(f)) continue;
      const bool won = f.outcome == WIN_CODE;
      add_to_trend(part.all, won, part.all.matches + 1);
      add_outcome(part.runs, won, part.all.matches);
    }
    return;
  }
  for (const LineFields& f : batch.lines) {
    if (!is_match(f)) continue;
    const bool won = f.outcome == WIN_CODE;
    add_to_trend(part.all, won, part.all.matches + 1);
    if (f.own != selection) continue;
    add_to_trend(part.own, won, part.all.matches);
    add_outcome(part.runs, won, part.all.matches);
  }
}

}  // namespace

bool build_page_figures(const ScoreFile& file, CharacterCode selection, LogWindow window,
                        PageFigures& figures, std::int64_t part_bytes) {
  figures.selection = selection;
  figures.window = window;
  figures.all = {};
  figures.own = {};
  figures.runs = {};
  // Every part's state is made here: an allocation on a thread would open an arena for it.
  const auto parts = std::make_unique<PagePart[]>(MOST_PARTS);
  PageReading reading{selection, parts.get()};
  const std::optional<std::size_t> kept =
      read_in_parts(file, window, take_page_batch, &reading, part_bytes);
  if (!kept) return false;
  // The parts in log order: each one's match numbers lie behind the axis by the matches of
  // the parts before it.
  MatchTable table;
  std::array<const Trend*, MOST_PARTS> all{};
  std::array<const Trend*, MOST_PARTS> own{};
  std::array<std::int64_t, MOST_PARTS> offsets{};
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < *kept; ++i) {
    PagePart& part = parts[i];
    add_table(table, part.table);
    finish_trend(part.all);
    finish_trend(part.own);
    all[i] = &part.all;
    own[i] = &part.own;
    offsets[i] = offset;
    join_runs(figures.runs, part.runs, offset);
    offset += part.all.matches;
  }
  join_trends(std::span(all.data(), *kept), std::span(offsets.data(), *kept), figures.all);
  join_trends(std::span(own.data(), *kept), std::span(offsets.data(), *kept), figures.own);
  matrix_from_table(table, window, figures.matrix);
  figures.against = against_each(table, selection);
  figures.total = {};
  for (const Tally& t : figures.against) {
    figures.total.wins += t.wins;
    figures.total.losses += t.losses;
  }
  return true;
}

RecentForm page_form(const PageFigures& f) {
  // The trend's window holds the series' latest outcomes, oldest first, all of them while the
  // series is shorter than the window.
  const Trend& series = f.selection == ALL_CHARACTERS ? f.all : f.own;
  const auto kept = static_cast<std::size_t>(
      std::min<std::int64_t>(series.matches, static_cast<std::int64_t>(TREND_WINDOW)));
  const std::size_t shown = std::min(kept, FORM_LENGTH);
  RecentForm form;
  for (std::size_t i = kept - shown; i < kept; ++i) add_to_form(form, series.ring[i]);
  form.matches = series.matches;
  return form;
}
