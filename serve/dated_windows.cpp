// Both windows counted in one reading of the log and its facts: the lines each chooses read in
// one part, so that every batch carries its lines' positions, for the runs the report names.
// Then taken forward line by line: each line as it comes is undated, in both windows' undated
// lines, until a record dates it; a dated line goes into today by its instant and into the latest
// session as find_sessions would put it, by the marks it fires and the gap from the session's end.
#include "serve/dated_windows.h"

#include <algorithm>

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

LogStatus count_window(const ScoreFile& file, const LineDates& dates, const Selection& selection,
                       std::time_t now, DatedWindow& window) {
  clear_selection_figures(window.figures, std::nullopt);
  choose_lines(dates, selection, {}, now, window.chosen);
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

// ---- Taking the windows forward

// Where the following stands after a count: the sessions as find_sessions found them, the last
// dated line and the fingerprints of the undated ones behind it, today's instants. False when
// the day's bounds cannot be told: then every change counts anew.
bool start_following(DatedFollowing& f, const LineDates& dates, std::vector<std::uint32_t>& prints,
                     std::time_t now) {
  const std::optional<LocalClock> clock = local_clock(now);
  if (!clock) return false;
  const std::optional<std::time_t> from = local_day_start(clock->date);
  const std::optional<std::time_t> before =
      local_day_start(civil_from_days(days_from_civil(clock->date) + 1));
  if (!from || !before) return false;
  f.day_from = *from;
  f.day_before = *before;
  f.lines = static_cast<std::int64_t>(dates.lines.size());
  f.last_dated = 0;
  std::int64_t latest = INT64_MIN;
  for (std::int64_t n = 1; n <= f.lines; ++n) {
    const LineDate& date = dates.lines[static_cast<std::size_t>(n - 1)];
    if (!date.dated()) continue;
    f.last_dated = n;
    latest = std::max(latest, date.at);
  }
  f.tail_first = std::max<std::int64_t>(f.last_dated + 1,
                                        f.lines - static_cast<std::int64_t>(RECENT_LINES) + 1);
  f.tail.assign(prints.begin() + (f.tail_first - 1), prints.end());
  f.marks = dates.session_marks;
  // A mark fires at the first line recorded later than it: those before the latest have.
  f.marks_fired = static_cast<std::size_t>(
      std::partition_point(f.marks.begin(), f.marks.end(),
                           [latest](const FactTime& mark) { return mark.at < latest; }) -
      f.marks.begin());
  std::vector<Session> sessions = find_sessions(dates, DEFAULT_SESSION_GAP);
  if (!sessions.empty() && sessions.back().matches == 0) sessions.pop_back();
  f.sessions = static_cast<std::int64_t>(sessions.size());
  f.last = sessions.empty() ? Session{} : sessions.back();
  return true;
}

void add_chosen(DatedWindow& window, std::int64_t line, const LineFields& fields) {
  LineChoice& choice = window.chosen.lines;
  choice.chosen.add(line);
  if (choice.first == 0) choice.first = line;
  choice.last = line;
  ++choice.count;
  add_to_selections(window.figures, fields, line);
}

// A line appended to the log, undated until its record comes.
void take_line(DatedWindows& windows, std::int64_t line, const LineFields& fields,
               std::uint32_t print) {
  for (DatedWindow* window : {&windows.session, &windows.today}) {
    LineChoice& choice = window->chosen.lines;
    choice.chosen.grow(line);
    choice.undated.grow(line);
    choice.undated.add(line);
    ++choice.undated_count;
    if (is_match(fields)) ++window->chosen.made.undated_matches;
  }
  DatedFollowing& f = windows.following;
  f.lines = line;
  f.tail.push_back(print);
  // Kept to the lines whose fields are kept: an older one's record is counted anew.
  if (f.tail.size() > 2 * RECENT_LINES) {
    const std::size_t drop = f.tail.size() - RECENT_LINES;
    f.tail.erase(f.tail.begin(), f.tail.begin() + static_cast<std::ptrdiff_t>(drop));
    f.tail_first += static_cast<std::int64_t>(drop);
  }
}

// Line `line`, undated so far and after the last dated one, dated `time` by its record.
void date_line(DatedWindows& windows, std::int64_t line, const LineFields& fields, FactTime time) {
  for (DatedWindow* window : {&windows.session, &windows.today}) {
    LineChoice& choice = window->chosen.lines;
    choice.undated.remove(line);
    --choice.undated_count;
    if (is_match(fields)) --window->chosen.made.undated_matches;
  }
  DatedFollowing& f = windows.following;
  if (time.at >= f.day_from && time.at < f.day_before) add_chosen(windows.today, line, fields);

  bool marked = false;
  for (; f.marks_fired < f.marks.size() && f.marks[f.marks_fired].at < time.at; ++f.marks_fired) {
    marked = true;
  }
  // While a mark no line was recorded after stands, the latest session is the one it began.
  const bool begun = f.marks_fired < f.marks.size();
  const std::int64_t apart = time.at - f.last.end.at;
  DatedWindow& session = windows.session;
  if (f.sessions > 0 && !marked && (apart < 0 ? -apart : apart) < DEFAULT_SESSION_GAP) {
    f.last.last_line = line;
    ++f.last.matches;
    f.last.end = time;
  } else {
    ++f.sessions;
    f.last = {line, line, 1, time, time};
    if (!begun) {
      // The session the window held is behind it now.
      clear_selection_figures(session.figures, std::nullopt);
      LineChoice& choice = session.chosen.lines;
      std::fill(choice.chosen.bits.begin(), choice.chosen.bits.end(), 0);
      choice.first = choice.last = choice.count = 0;
    }
  }
  if (!begun) add_chosen(session, line, fields);
  session.chosen.made.sessions = f.sessions + (begun ? 1 : 0);
  session.chosen.made.session = begun ? Session{0, 0, 0, f.marks.back(), f.marks.back()} : f.last;

  f.last_dated = line;
  const auto passed = static_cast<std::ptrdiff_t>(line + 1 - f.tail_first);
  f.tail.erase(f.tail.begin(), f.tail.begin() + passed);
  f.tail_first = line + 1;
}

// The lines the look handed out, undated; false when they cannot all be taken in.
bool take_appended(DatedWindows& windows, const LiveFigures& live, const LogFollower& follower) {
  DatedFollowing& f = windows.following;
  const std::int64_t added = live.lines - f.lines;
  if (added <= 0) return added == 0;
  std::vector<std::uint32_t> prints;
  if (!appended_fingerprints(follower, prints) || std::ssize(prints) != added) return false;
  for (std::int64_t i = 0; i < added; ++i) {
    const std::int64_t line = f.lines + 1;
    const std::optional<LineFields> fields = recent_line(live, line);
    if (!fields) return false;
    take_line(windows, line, *fields, prints[static_cast<std::size_t>(i)]);
  }
  return true;
}

// One line appended to the facts file; false when it cannot be taken in as it stands.
bool take_fact(DatedWindows& windows, const LiveFigures& live, const FactLine& fact) {
  // A mark made or taken back moves where sessions split: counted anew.
  if (fact.kind == FactLineKind::session) return false;
  if (fact.kind != FactLineKind::record) return true;
  const DatedFollowing& f = windows.following;
  const std::int64_t line = fact.line;
  // Only a record for a line after the last one dated is where align_facts would put it.
  if (line <= f.last_dated || line < f.tail_first || line > f.lines) return false;
  if (f.tail[static_cast<std::size_t>(line - f.tail_first)] != fact.fingerprint) return false;
  const std::optional<LineFields> fields = recent_line(live, line);
  if (!fields) return false;
  date_line(windows, line, *fields, fact.time);
  return true;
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
  const FactsChange facts_followed = start_following_facts(fresh.following.facts, log_path);
  ScoreFile file;
  LogStatus status = open_score_file(file, log_path, false);
  LineDates dates;
  std::vector<std::uint32_t> prints;
  if (status) status = read_line_dates(file, dates, PART_BYTES, &prints);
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
  fresh.followed = status && facts_followed == FactsChange::none && dates.in_place &&
                   start_following(fresh.following, dates, prints, now);
  windows = std::move(fresh);
  return status;
}

DatedLook follow_dated_windows(DatedWindows& windows, const std::string& log_path,
                               const LiveFigures& live, const LogFollower& follower,
                               LogChange change, std::time_t now) {
  const auto count = [&] {
    count_dated_windows(windows, log_path, now);
    // Taken forward only from a count that read the lines the follower holds: a line appended
    // between the two readings, or one without its line end, is the next count's.
    if (windows.following.lines != live.lines || unfinished_line(follower)) {
      windows.followed = false;
    }
    return DatedLook::counted;
  };
  if (!windows.followed) {
    return change != LogChange::none || dated_windows_stale(windows, log_path, now)
               ? count()
               : DatedLook::unchanged;
  }
  const DatedFollowing& f = windows.following;
  if ((change != LogChange::none && change != LogChange::appended) || unfinished_line(follower) ||
      now < f.day_from || now >= f.day_before) {
    return count();
  }
  const bool appended = live.lines != f.lines;
  if (!take_appended(windows, live, follower)) return count();
  const FactsChange facts = follow_facts(windows.following.facts, [&](const FactLine& fact) {
    return take_fact(windows, live, fact);
  });
  if (facts == FactsChange::restart) return count();
  return appended || facts == FactsChange::appended ? DatedLook::taken_in : DatedLook::unchanged;
}

const DatedWindow& dated_window(const DatedWindows& windows, LiveSpan span) {
  return span == LiveSpan::today ? windows.today : windows.session;
}
