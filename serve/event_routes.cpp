/*
 * Reads an event stream's selection from a request and turns a selection into the text of one
 * event. A route passes its own parser to the shared stream builder, which answers with a refusal
 * or with the first event as the body and the selection kept beside it, so that later events can
 * be made from the same selection. Each event is built from the shared server state as it stands
 * at that moment: trouble with the log is looked for first, then overlay, dated, in-memory and
 * log-file figures are tried in that order.
 */
#include "serve/event_routes.h"

#include <optional>
#include <string>

#include "forms/report_json.h"
#include "log/line_reader.h"
#include "serve/overlay_figures.h"
#include "serve/query.h"
#include "serve/query_choices.h"
#include "serve/serve_texts.h"
#include "serve/session_routes.h"
#include "words/texts.h"

namespace {

// "window", as live_window takes it; else "last": N, as the report takes it.
std::optional<EventSelection> event_selection(const std::string& target, bool& malformed,
                                              std::optional<Response>& wrong) {
  EventSelection selection;
  const std::optional<Own> own = own_selection(target, malformed);
  if (!own) {
    wrong = refusal(400, utf8_line(BAD_SELECTION));
    return std::nullopt;
  }
  selection.own = *own;
  // A `window` decides alone: when the query has one, this returns before `last` is looked at.
  if (const std::optional<std::string> window = query_value(target, "window", malformed)) {
    const std::optional<LiveWindow> live = live_window(*window);
    if (!live) {
      wrong = refusal(400, std::string(BAD_WINDOW) + *window);
      return std::nullopt;
    }
    selection.window = *live;
    return selection;
  }
  const std::optional<LogWindow> last = last_window(target, malformed);
  if (!last) {
    wrong = refusal(400, utf8_line(BAD_COUNT));
    return std::nullopt;
  }
  // Without a count the window keeps its default; last=20 makes it {LiveSpan::latest, 20}.
  if (last->latest) selection.window = {LiveSpan::latest, *last->latest};
  return selection;
}

}  // namespace

Response event_stream(ServeState& state, const Request& request, ChooseEvents choose) {
  bool malformed = false;
  std::optional<Response> wrong;
  const std::optional<EventSelection> selection = choose(request.target, malformed, wrong);
  // Checked before the selection, so a malformed query gets its own refusal even where the parser
  // also set `wrong`. Past this line a parser that returns no selection must have set `wrong`,
  // which is dereferenced unchecked.
  if (auto bad = bad_query(malformed, request.target)) return *bad;
  if (!selection) return *wrong;
  Response response;
  response.content_type = "text/event-stream";
  response.body = event_report(state, *selection);
  response.events = selection;
  return response;
}

Response events_route(ServeState& state, const Request& request) {
  return event_stream(state, request, event_selection);
}

// The encoding is asked about before the kind of failure, so a refused UTF-16 log is not reported
// as a plain open or read failure. A system reason is added in brackets after the text, which
// utf8_line has already freed of its line end.
std::optional<std::string> log_trouble(const FollowResult& look) {
  if (look.status) return std::nullopt;
  if (look.in_utf16) return utf8_line(LOG_IN_UTF16);
  std::string said = utf8_line(look.status.failure == LogFailure::open ? OPEN_FAILED : READ_FAILED);
  if (const std::string reason = system_reason(look.status.system_error); !reason.empty()) {
    said += " (" + reason + ")";
  }
  return said;
}

std::string event_report(ServeState& state, const EventSelection& selection) {
  // A log it cannot read, or refuses, is never shown as the figures of the lines read so far.
  if (const std::optional<std::string> trouble = log_trouble(state.last_look)) {
    // Only the body is used: the stream's response keeps its status of 200, and the error reaches
    // the client as the data of an event.
    return refusal(500, *trouble, state.last_look.status).body;
  }
  if (selection.overlay) {
    const OverlaySelection chosen{selection.own, selection.opponent, selection.window,
                                  selection.form};
    // A dated window needs the facts in state.dated; when their status is bad, no overlay figures
    // are built and dated_report answers instead.
    if (is_dated(chosen.window.span) && !state.dated.status) {
      return dated_report(state.dated, selection);
    }
    OverlayFigures figures;
    if (const LogStatus read =
            build_overlay_figures(state.live, state.dated, unfinished_line(state.follower),
                                  state.log_path, chosen, figures);
        !read) {
      return refusal(500, utf8_line(READ_FAILED), read).body;
    }
    return overlay_json(figures, chosen);
  }
  if (is_dated(selection.window.span)) return dated_report(state.dated, selection);
  if (const std::optional<ReportFigures> live = live_report(
          state.live, selection.own, selection.window, unfinished_line(state.follower))) {
    return report_json(*live);
  }
  // A window longer than the lines kept in memory: read from the log, as the report reads it.
  ScoreFile file;
  LogStatus read = open_score_file(file, state.log_path, false);
  ReportFigures figures;
  if (read) {
    // Dated spans have returned above, so the window's count is all that has to be passed on. A
    // failed open skips this step, and one check below answers for both.
    read = build_report_figures(file, selection.own, LogWindow{selection.window.latest}, figures);
  }
  if (!read) return refusal(500, utf8_line(READ_FAILED), read).body;
  return report_json(figures);
}

// The colons keep neighbouring numbers apart: span 1 with latest 20 gives "1:20", span 12 with
// latest 0 gives "12:0". An overlay's two further parts keep its key from equalling a report's. A
// new field of EventSelection that changes the document must be added here, or streams with
// different documents would share one.
std::string event_key(const EventSelection& selection) {
  // Built by appends: gcc 12 sees an overlap that cannot happen in the same key built by '+'.
  std::string key(1, letter_of(selection.own));
  key += ':';
  key += std::to_string(static_cast<int>(selection.window.span));
  key += ':';
  key += std::to_string(selection.window.latest);
  if (selection.overlay) {
    key += ':';
    key += letter_of(selection.opponent);
    key += ':';
    key += std::to_string(selection.form);
  }
  return key;
}
