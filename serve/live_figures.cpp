/*
 * Takes the log in line by line and answers for a window without reading the log again. Each look
 * hands the follower a consumer: its restart empties the figures, its take passes every line of a
 * batch to add_live_line, which numbers the line, adds it to the reports and puts it in a ring of
 * the latest lines. live_report copies a kept report or replays the ring through the same
 * add_report_line, so both ways count alike. Lines must come in log order, since their numbers and
 * the ring rest on it.
 */
#include "serve/live_figures.h"

#include <algorithm>

#include "stats/recent_form.h"

namespace {

// Characters take slots 0 to ROSTER_SIZE - 1; Own::all, being no character, takes the last,
// ROSTER_SIZE.
std::size_t selection_slot(Own selection) {
  return is_character(selection) ? static_cast<std::size_t>(roster_index(selection))
                                 : static_cast<std::size_t>(ROSTER_SIZE);
}

Own slot_selection(std::size_t slot) {
  return slot < ROSTER_SIZE ? code_of_index<Own>(static_cast<int>(slot)) : Own::all;
}

// One look of `follow`, handed the consumer that takes its lines into `live`.
template <typename Follow>
FollowResult taken_in(LiveFigures& live, Follow&& follow) {
  auto restart = [&live] { reset_live_figures(live); };
  auto take = [&live](const LineBatch& batch) {
    for (const LineFields& fields : batch.lines) add_live_line(live, fields);
  };
  return follow(FollowConsumer{restart, take});
}

}  // namespace

FollowResult start_live_figures(LiveFigures& live, LogFollower& follower, std::string path,
                                FollowOptions options) {
  return taken_in(live, [&](const FollowConsumer& consumer) {
    return start_following(follower, std::move(path), consumer, options);
  });
}

FollowResult follow_live_figures(LiveFigures& live, LogFollower& follower) {
  return taken_in(live,
                  [&](const FollowConsumer& consumer) { return follow_log(follower, consumer); });
}

void add_report_line(ReportFigures& figures, const LineFields& fields, std::int64_t line) {
  if (!is_match(fields)) return;
  if (figures.selection != Own::all && fields.own != figures.selection) return;
  const bool won = fields.outcome == Outcome::win;
  OpponentFigures& against =
      figures.against[static_cast<std::size_t>(roster_index(fields.opponent))];
  for (Tally* tally : {&figures.total, &against.tally}) ++(won ? tally->wins : tally->losses);
  add_outcome(figures.runs, won, line);
  add_outcome(against.runs, won, line);
  add_to_form(figures.form, won);
}

void reset_live_figures(LiveFigures& live) {
  live.lines = 0;
  clear_selection_figures(live.whole, std::nullopt);
  // The ring's old fields stay in place; a count of 0 puts them out of reach.
  live.recent_start = live.recent_count = 0;
  live.last_match.reset();
}

void add_live_line(LiveFigures& live, const LineFields& fields) {
  const std::int64_t line = ++live.lines;
  add_to_selections(live.whole, fields, line);
  if (is_match(fields)) live.last_match = fields;
  if (live.recent_count < RECENT_LINES) {
    live.recent[(live.recent_start + live.recent_count++) % RECENT_LINES] = fields;
  } else {
    live.recent[live.recent_start] = fields;
    live.recent_start = (live.recent_start + 1) % RECENT_LINES;
  }
}

std::optional<LineFields> recent_line(const LiveFigures& live, std::int64_t line) {
  const std::int64_t behind = live.lines - line;  // 0 for the latest
  if (line < 1 || behind < 0 || behind >= static_cast<std::int64_t>(live.recent_count)) {
    return std::nullopt;
  }
  const std::size_t at = live.recent_count - 1 - static_cast<std::size_t>(behind);
  return live.recent[(live.recent_start + at) % RECENT_LINES];
}

const ReportFigures& selection_figures(const SelectionFigures& figures, Own selection) {
  return figures[selection_slot(selection)];
}

void clear_selection_figures(SelectionFigures& figures, std::optional<std::int64_t> latest) {
  for (std::size_t slot = 0; slot < figures.size(); ++slot) {
    figures[slot] = {};
    // Set again after the wipe, as add_report_line filters by it.
    figures[slot].selection = slot_selection(slot);
    figures[slot].window.latest = latest;
  }
}

void add_to_selections(SelectionFigures& figures, const LineFields& fields, std::int64_t line) {
  if (!is_match(fields)) return;
  add_report_line(figures[ROSTER_SIZE], fields, line);
  // Without the check, a code outside the roster would land in the last slot and count twice for
  // all characters.
  if (is_character(fields.own)) add_report_line(figures[selection_slot(fields.own)], fields, line);
}

std::optional<ReportFigures> live_report(const LiveFigures& live, Own selection, LiveWindow window,
                                         const std::optional<LineFields>& pending) {
  const std::size_t slot = selection_slot(selection);
  const std::int64_t pending_line = live.lines + 1;
  std::optional<ReportFigures> figures;
  switch (window.span) {
    case LiveSpan::whole:
      // A copy, so that the pending line added below never enters the kept report.
      figures = live.whole[slot];
      break;
    case LiveSpan::session:
    case LiveSpan::today:
      return std::nullopt;
    case LiveSpan::latest: {
      // A count beyond the log keeps the whole log, as the command line keeps it.
      if (window.latest >= live.lines) {
        figures = live.whole[slot];
        figures->window.latest = window.latest;
        break;
      }
      if (static_cast<std::uint64_t>(window.latest) > live.recent_count) return std::nullopt;
      figures.emplace();
      figures->selection = selection;
      figures->window.latest = window.latest;
      const auto count = static_cast<std::size_t>(window.latest);
      std::int64_t line = live.lines - window.latest + 1;
      for (std::size_t i = live.recent_count - count; i < live.recent_count; ++i, ++line) {
        add_report_line(*figures, live.recent[(live.recent_start + i) % RECENT_LINES], line);
      }
      break;
    }
  }
  // Comes on top of the window's count: the latest 3 are three ended lines and this one.
  if (pending) add_report_line(*figures, *pending, pending_line);
  return figures;
}
