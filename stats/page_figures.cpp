#include "stats/page_figures.h"

#include "log/facts.h"
#include "log/file.h"

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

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

// The memory of a part, left as it is until the part is made in it.
struct alignas(PagePart) PartRoom {
  std::byte bytes[sizeof(PagePart)];
};

struct PageReading {
  Own selection = Own::all;
  PartRoom* rooms = nullptr;
  std::array<PagePart*, MOST_PARTS> parts{};  ///< each made at its part's first batch
};

// Made in place and never destroyed: there is nothing to undo.
static_assert(std::is_trivially_destructible_v<PagePart>);

// A part's state, zeroed where it is first used: the parts of a log too small to be read in
// several are never touched, and a large log's are zeroed by their own threads at once, where
// the main thread zeroing every one first cost the page of a short log a tenth of its time.
PagePart& made_part(PageReading& reading, std::size_t index) {
  if (!reading.parts[index]) reading.parts[index] = new (reading.rooms[index].bytes) PagePart();
  return *reading.parts[index];
}

void take_page_batch(PageReading& reading, std::size_t index, const LineBatch& batch) {
  PagePart& part = made_part(reading, index);
  const Own selection = reading.selection;
  tally_lines(part.table, batch.lines);
  // The batch's matches first, and the selection's among them, gathered without a branch on
  // the line: whose match a line is follows no pattern a predictor could learn. Each series is
  // then added in a loop of its own.
  std::array<std::uint8_t, BATCH_LINES> all_won;
  std::size_t all = 0;
  const std::int64_t before = part.all.matches;
  const auto at = [before](std::size_t i) { return before + static_cast<std::int64_t>(i) + 1; };
  if (selection == Own::all) {
    for (const LineFields& f : batch.lines) {
      all_won[all] = static_cast<std::uint8_t>(f.outcome == Outcome::win);
      all += is_match(f);
    }
    add_series<true>(part.all, part.runs, all_won.data(), all, at);
    return;
  }
  std::array<std::uint8_t, BATCH_LINES> own_won;
  std::array<std::uint16_t, BATCH_LINES> own_at;  // the match's place among the batch's, from 1
  std::size_t own = 0;
  for (const LineFields& f : batch.lines) {
    const bool match = is_match(f);
    const auto won = static_cast<std::uint8_t>(f.outcome == Outcome::win);
    all_won[all] = won;
    all += match;
    own_won[own] = won;
    own_at[own] = static_cast<std::uint16_t>(all);
    own += match & (f.own == selection);
  }
  Runs unused;
  add_series<false>(part.all, unused, all_won.data(), all, at);
  add_series<true>(part.own, part.runs, own_won.data(), own,
                   [before, &own_at](std::size_t i) { return before + own_at[i]; });
}

}  // namespace

LogStatus build_page_figures(const ScoreFile& file, Own selection, LogWindow window,
                             PageFigures& figures, std::int64_t part_bytes, const Chosen* chosen) {
  figures.selection = selection;
  figures.window = window;
  figures.choice = chosen ? chosen->made : ChoiceMade{};
  figures.all = {};
  figures.own = {};
  figures.runs = {};
  // Every part's memory is taken here: an allocation on a thread would open an arena for it.
  const auto rooms = std::make_unique_for_overwrite<PartRoom[]>(MOST_PARTS);
  PageReading reading{selection, rooms.get()};
  // The parts in log order: each one's match numbers lie behind the axis by the matches of
  // the parts before it.
  MatchTable table;
  std::array<const Trend*, MOST_PARTS> all{};
  std::array<const Trend*, MOST_PARTS> own{};
  std::array<std::int64_t, MOST_PARTS> offsets{};
  std::int64_t offset = 0;
  std::size_t kept = 0;
  const auto take = [&reading](std::size_t part, const LineBatch& batch) {
    take_page_batch(reading, part, batch);
  };
  const auto join = [&](std::size_t i) {
    // A part of nothing but CR bytes had no batch.
    PagePart& part = made_part(reading, i);
    add_table(table, part.table);
    finish_trend(part.all);
    finish_trend(part.own);
    all[i] = &part.all;
    own[i] = &part.own;
    offsets[i] = offset;
    join_runs(figures.runs, part.runs, offset);
    offset += part.all.matches;
    kept = i + 1;
  };
  if (const LogStatus read =
          read_window_or_chosen(file, window, chosen ? &chosen->lines : nullptr, {take, join},
                                part_bytes, &figures.choice.undated_matches);
      !read) {
    return read;
  }
  join_trends(std::span(all.data(), kept), std::span(offsets.data(), kept), figures.all);
  join_trends(std::span(own.data(), kept), std::span(offsets.data(), kept), figures.own);
  matrix_from_table(table, window, figures.matrix);
  figures.against = against_each(table, selection);
  figures.total = {};
  for (const Tally& t : figures.against) {
    figures.total.wins += t.wins;
    figures.total.losses += t.losses;
  }
  build_page_dates(file, window, chosen ? &chosen->lines.chosen : nullptr,
                   chosen ? chosen->made.selection.gap : DEFAULT_SESSION_GAP, figures);
  return LOG_OK;
}

void build_page_dates(const ScoreFile& file, LogWindow window, const LineSet* taken,
                      std::int64_t gap, PageFigures& figures) {
  figures.dated = {};
  figures.dates_read = LOG_OK;
  FileIdentity facts;
  if (!file.present || !path_identity(facts_path(file.path).c_str(), facts)) return;
  LineDates dates;
  KeptLines kept;
  figures.dates_read = read_line_dates(file, dates, PART_BYTES, nullptr, &kept);
  if (figures.dates_read) {
    figures.dates_read = build_dated_figures(file, figures.selection, window, taken, dates, gap,
                                             figures.dated, &kept);
  }
  if (!figures.dates_read) figures.dated = {};
}

RecentForm page_form(const PageFigures& f) {
  // The trend's window holds the series' latest outcomes, oldest first, all of them while the
  // series is shorter than the window.
  const Trend& series = f.selection == Own::all ? f.all : f.own;
  const auto kept = static_cast<std::size_t>(
      std::min<std::int64_t>(series.matches, static_cast<std::int64_t>(TREND_WINDOW)));
  const std::size_t shown = std::min(kept, FORM_LENGTH);
  RecentForm form;
  for (std::size_t i = kept - shown; i < kept; ++i) add_to_form(form, series.ring[i]);
  form.matches = series.matches;
  return form;
}
