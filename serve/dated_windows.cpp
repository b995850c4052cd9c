// Both windows counted in one reading of the log and its facts: the lines each chooses read in
// one part, so that every batch carries its lines' positions, for the runs the report names.
#include "serve/dated_windows.h"

#include "base/local_time.h"
#include "log/facts.h"

namespace {

// The facts file's state, read without reading it; none when there is none, or it cannot be
// asked (then each look counts again, as a failing file should be looked at).
std::optional<FileState> facts_state(const std::string& log_path) {
  FileHandle handle;
  const LogResult<FileAccess> access =
      file_open_beside(facts_path(log_path).c_str(), false, handle);
  if (!access || access.value == FileAccess::missing) {
    return std::nullopt;
  }
  const LogResult<FileState> state = file_state(handle);
  file_close(handle);
  if (!state) return std::nullopt;
  return state.value;
}

std::int64_t local_day(std::time_t now) {
  const std::optional<LocalClock> clock = local_clock(now);
  return clock ? days_from_civil(clock->date) : 0;
}

// The player's latest mark when no match was recorded after it yet: the session it begins is
// the current one, empty until its first match, though the sessions of the log (made of
// matches) still end with the one before it.
std::optional<FactTime> mark_ahead(const LineDates& dates) {
  if (dates.session_marks.empty()) return std::nullopt;
  const FactTime mark = dates.session_marks.back();
  for (const LineDate& line : dates.lines) {
    if (line.dated() && line.at > mark.at) return std::nullopt;
  }
  return mark;
}

LogStatus count_window(const ScoreFile& file, const LineDates& dates, const Selection& selection,
                       std::time_t now, DatedWindow& window) {
  clear_selection_figures(window.figures, std::nullopt);
  choose_lines(dates, selection, {}, now, window.chosen);
  if (selection.session && (window.begun = mark_ahead(dates))) {
    window.chosen.lines.chosen.resize(static_cast<std::int64_t>(dates.lines.size()));
    settle_choice(window.chosen.lines);
    window.chosen.made.session.reset();
  }
  const auto take = [&window](std::size_t, const LineBatch& batch) {
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      add_to_selections(window.figures, batch.lines[i],
                        batch.first_line + static_cast<std::int64_t>(i));
    }
  };
  const auto join = [](std::size_t) {};
  return read_chosen_in_parts(file, window.chosen.lines, {take, join},
                              window.chosen.made.undated_matches, 0);
}

}  // namespace

bool dated_windows_stale(const DatedWindows& windows, const std::string& log_path,
                         std::time_t now) {
  return !windows.counted || facts_state(log_path) != windows.facts ||
         local_day(now) != windows.day;
}

LogStatus count_dated_windows(DatedWindows& windows, const std::string& log_path, std::time_t now) {
  // Looked at before the reading: a record written meanwhile makes the next look count again.
  DatedWindows fresh;
  fresh.facts = facts_state(log_path);
  fresh.day = local_day(now);
  ScoreFile file;
  LogStatus status = open_score_file(file, log_path, false);
  LineDates dates;
  if (status) status = read_line_dates(file, dates);
  Selection session;
  session.session = 1;
  Selection today;
  today.span = DateSpan::today;
  if (status) status = count_window(file, dates, session, now, fresh.session);
  if (status) status = count_window(file, dates, today, now, fresh.today);
  close_score_file(file);
  fresh.counted = true;
  fresh.status = status;
  if (!status) {
    // Nothing of a reading that failed is shown: the windows say why until the files change.
    clear_selection_figures(fresh.session.figures, std::nullopt);
    clear_selection_figures(fresh.today.figures, std::nullopt);
    fresh.session.chosen = {};
    fresh.today.chosen = {};
  }
  windows = std::move(fresh);
  return status;
}

const DatedWindow& dated_window(const DatedWindows& windows, LiveSpan span) {
  return span == LiveSpan::today ? windows.today : windows.session;
}
