#include "serve/routes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <utility>

#include "forms/palette.h"
#include "forms/report_html.h"
#include "forms/report_json.h"
#include "log/facts.h"
#include "log/notes.h"
#include "log/record_match.h"
#include "log/score_line.h"
#include "log/undo.h"
#include "serve/overlay_figures.h"
#include "serve/overlay_look.h"
#include "serve/presses.h"
#include "serve/qr_code.h"
#include "serve/query.h"
#include "serve/request_body.h"
#include "serve/secret.h"
#include "serve/serve_texts.h"
#include "serve/session_routes.h"
#include "serve/text_files.h"
#include "serve/web_files.h"
#include "words/count_entry.h"
#include "words/report_words.h"
#include "words/texts.h"
#include "words/typed_words.h"

// The doors come first, in route_request, so that no route can forget one; each route below
// then reads its query or body and answers with the same functions the command line prints
// from.

namespace {

// How many names the app's field offers at most: the most recent, which are the likeliest.
constexpr std::size_t OFFERED_RIVALS = 100;

// Text without its line end, as one line.
std::string_view without_line_end(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A message of the command line as one line, in the UTF-8 form it was written in.
std::string utf8_line(const TextForms& message) {
  return std::string(without_line_end(message.utf8));
}

// Why the log could not be opened, as the command line says it: a log in UTF-16 is refused.
Response open_refused(const ScoreFile& file, const LogStatus& why) {
  return refusal(500, utf8_line(file.in_utf16 ? LOG_IN_UTF16 : OPEN_FAILED), why);
}

Response json_response(std::string body) {
  Response response;
  response.body = std::move(body);
  return response;
}

// The app and the overlay run their own scripts and styles, files of this server, and talk to it,
// and nothing else: no inline script runs, no page elsewhere may frame them, and they load
// nothing from anywhere else.
constexpr std::string_view WEB_POLICY =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "frame-src 'self'; frame-ancestors 'self'";
// The page of `matchup html` is one file that must open by itself from a disk, its style inline;
// it runs no script at all.
constexpr std::string_view FIGURES_POLICY =
    "default-src 'none'; style-src 'unsafe-inline'; img-src data:; frame-ancestors 'self'";

Response page_response(std::string_view body, std::string_view policy) {
  Response response;
  response.content_type = "text/html; charset=utf-8";
  response.policy = policy;
  response.body = body;
  return response;
}

Response web_file(std::string_view content_type, std::string_view body) {
  Response response;
  response.content_type = content_type;
  response.body = body;
  return response;
}

Response script(std::string_view body) { return web_file("text/javascript; charset=utf-8", body); }

Response style(std::string_view body) { return web_file("text/css; charset=utf-8", body); }

// The addresses this server answers to; any other Host is a page elsewhere that had its own
// name resolve to the loopback.
bool own_host(const ServeState& state, std::string_view host) {
  const std::size_t colon = host.rfind(':');
  if (colon == std::string_view::npos || host.substr(colon + 1) != std::to_string(state.port)) {
    return false;
  }
  const std::string_view name = host.substr(0, colon);
  return name == "127.0.0.1" || name == "localhost" || name == "[::1]" ||
         (!state.lan_host.empty() && name == state.lan_host);
}

bool own_origin(const ServeState& state, std::string_view origin) {
  constexpr std::string_view SCHEME = "http://";
  return origin.starts_with(SCHEME) && own_host(state, origin.substr(SCHEME.size()));
}

// "own": a letter, a name, "l" or "all"; absent, all characters.
std::optional<Own> own_selection(const std::string& target, bool& malformed) {
  const std::optional<std::string> own = query_value(target, "own", malformed);
  if (!own || *own == "l" || *own == "all") return Own::all;
  const Own code = parse_character<Own>(*own);
  if (code == Own::no_name) return std::nullopt;
  return code;
}

// "last": digits as `--last` takes them; absent, the whole log.
std::optional<LogWindow> last_window(const std::string& target, bool& malformed) {
  const std::optional<std::string> last = query_value(target, "last", malformed);
  if (!last) return LogWindow{};
  if (last->empty()) return std::nullopt;
  return parse_count_entry(*last);
}

std::optional<Response> bad_query(bool malformed, const std::string& target) {
  if (!malformed) return std::nullopt;
  return refusal(400, std::string(BAD_QUERY) + target);
}

Response report_route(const ServeState& state, const Request& request) {
  bool malformed = false;
  const std::optional<Own> own = own_selection(request.target, malformed);
  const std::optional<LogWindow> window = last_window(request.target, malformed);
  const std::optional<std::string> by_date = query_value(request.target, "window", malformed);
  if (auto bad = bad_query(malformed, request.target)) return *bad;
  if (!own) return refusal(400, utf8_line(BAD_SELECTION));
  if (!window) return refusal(400, utf8_line(BAD_COUNT));
  // The session or today as last counted, as the events send it.
  if (by_date) {
    if (*by_date != "session" && *by_date != "today") {
      return refusal(400, std::string(BAD_DATED_WINDOW) + *by_date);
    }
    const LiveSpan span = *by_date == "today" ? LiveSpan::today : LiveSpan::session;
    Response response = json_response(dated_report(state.dated, {*own, {span, 0}}));
    if (!state.dated.status) response.status = 500;
    return response;
  }
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, state.log_path, false); !opened) {
    return open_refused(file, opened);
  }
  ReportFigures figures;
  if (const LogStatus read = build_report_figures(file, *own, *window, figures); !read) {
    return refusal(500, utf8_line(READ_FAILED), read);
  }
  return json_response(report_json(figures));
}

Response matrix(const ServeState& state, const Request& request) {
  bool malformed = false;
  const std::optional<LogWindow> window = last_window(request.target, malformed);
  if (auto bad = bad_query(malformed, request.target)) return *bad;
  if (!window) return refusal(400, utf8_line(BAD_COUNT));
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, state.log_path, false); !opened) {
    return open_refused(file, opened);
  }
  MatrixFigures figures;
  if (const LogStatus read = build_matrix_figures(file, *window, figures); !read) {
    return refusal(500, utf8_line(READ_FAILED), read);
  }
  return json_response(matrix_json(figures));
}

// The page of `window=session` or `window=today`: the lines the server's window chose, as last
// counted, named as it chose them; none for another window.
const Chosen* page_choice(const ServeState& state, std::string_view window) {
  if (window == "session") return &state.dated.session.chosen;
  if (window == "today") return &state.dated.today.chosen;
  return nullptr;
}

Response page(const ServeState& state, const Request& request) {
  bool malformed = false;
  const std::optional<Own> own = own_selection(request.target, malformed);
  const std::optional<LogWindow> window = last_window(request.target, malformed);
  const std::optional<std::string> by_date = query_value(request.target, "window", malformed);
  if (auto bad = bad_query(malformed, request.target)) return *bad;
  if (!own) return refusal(400, utf8_line(BAD_SELECTION));
  if (!window) return refusal(400, utf8_line(BAD_COUNT));
  std::optional<Chosen> choice;
  if (by_date) {
    const Chosen* window_chosen = page_choice(state, *by_date);
    if (!window_chosen) return refusal(400, std::string(BAD_DATED_WINDOW) + *by_date);
    if (!state.dated.status) {
      return refusal(500, utf8_line(FACTS_UNREADABLE), state.dated.status);
    }
    // The page's reading counts the undated matches it leaves out afresh.
    choice = *window_chosen;
    choice->made.undated_matches = 0;
  }
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, state.log_path, false); !opened) {
    return open_refused(file, opened);
  }
  // Two trends of a thousand points each: too much for the stack of every platform.
  const auto figures = std::make_unique<PageFigures>();
  if (const LogStatus read = build_page_figures(file, *own, choice ? LogWindow{} : *window,
                                                *figures, PART_BYTES, choice ? &*choice : nullptr);
      !read) {
    return refusal(500, utf8_line(READ_FAILED), read);
  }
  // A notes file that cannot be read costs the page nothing: the app says so where it shows them.
  NotesRead notes;
  if (!read_notes(notes_path(state.log_path), notes)) notes = {};
  return page_response(report_html(*figures, state.log_name, nullptr, &notes), FIGURES_POLICY);
}

// The stored line as a browser shows it: UTF-8, without its line end.
std::string shown_line(std::string_view line) {
  return std::string(without_line_end(utf8_from_shift_jis(line)));
}

std::string line_json(std::string_view line) {
  std::string out = "{\"line\": ";
  append_json_string(out, shown_line(line));
  return out;
}

// Why the log's last line cannot be taken back, in the command line's words.
Response refused_last(const LogResult<LastLine>& found) {
  if (!found) return refusal(500, utf8_line(READ_FAILED), found.status);
  switch (*found) {
    case LastLine::empty:
      return refusal(409, utf8_line(UNDO_EMPTY));
    case LastLine::not_a_match:
      return refusal(409, utf8_line(UNDO_NOT_MATCH));
    case LastLine::hidden:
      return refusal(409, utf8_line(UNDO_HIDDEN));
    case LastLine::match:
      break;
  }
  return refusal(500, utf8_line(READ_FAILED), found.status);
}

Response last_route(const ServeState& state) {
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, state.log_path, false); !opened) {
    return open_refused(file, opened);
  }
  LastMatch match;
  const LogResult<LastLine> found = last_match(file, match);
  if (!found || *found != LastLine::match) return refused_last(found);
  return json_response(line_json(match.line) + "}");
}

// Whether the match's date went into the facts file: a match stored is a success whatever
// became of its date, or the app would offer to record it again; the loss is said beside it.
void append_date_kept(std::string& body, const LogStatus& facts) {
  body += ", \"date_kept\": ";
  body += facts ? "true" : "false";
  if (facts) return;
  body += ", \"date_error\": ";
  append_json_string(body, utf8_line(DATE_NOT_KEPT));
  if (const std::string reason = system_reason(facts.system_error); !reason.empty()) {
    body += ", \"date_reason\": ";
    append_json_string(body, reason);
  }
}

// A change that did not wait long enough for the lock wrote nothing, and says so.
Response lock_busy() { return refusal(503, LOCK_BUSY); }

// As `matchup record` records: its own opening of the log, its lock, count and sync.
Response record_now(const std::string& log_path, Own own, Opponent opponent, Outcome outcome,
                    const std::string& rival, const LockWait& wait) {
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, log_path, true); !opened) {
    return open_refused(file, opened);
  }
  const RecordedMatch match = record_match(file, own, opponent, outcome, wait, rival);
  close_score_file(file);
  if (match.status.failure == LogFailure::busy) return lock_busy();
  if (!match.status) return refusal(500, utf8_line(WRITE_FAILED), match.status);
  // The number leads the line, right-aligned.
  const std::int64_t number = padded_number(
      std::string_view(match.line).substr(0, match.line.find_first_not_of(" 0123456789")));
  std::string body = line_json(match.line) + ", \"number\": " + std::to_string(number);
  append_date_kept(body, match.facts);
  Response response = json_response(body + "}");
  response.changed = true;
  return response;
}

Response record_route(ServeState& state, const Request& request) {
  const std::optional<BodyFields> body = parse_body(request.body);
  if (!body || !body->own || !body->opponent || !body->outcome) {
    return refusal(400, BAD_BODY);
  }
  const Own own = parse_character<Own>(*body->own);
  if (own == Own::no_name) return refusal(400, std::string(BAD_CHARACTER.utf8) + *body->own);
  const Opponent opponent = parse_character<Opponent>(*body->opponent);
  if (opponent == Opponent::no_name)
    return refusal(400, std::string(BAD_CHARACTER.utf8) + *body->opponent);
  const std::optional<Outcome> outcome = parse_outcome(*body->outcome);
  if (!outcome) return refusal(400, std::string(BAD_OUTCOME.utf8) + *body->outcome);
  // No name, or an empty one, is a match against no one in particular, as without --vs.
  const std::string rival = body->vs.value_or("");
  if (const TextForms* wrong = rival.empty() ? nullptr : rival_name_refusal(rival)) {
    return refusal(400, std::string(wrong->utf8) + rival);
  }
  Response response;
  response.change = [log_path = state.log_path, own, opponent, outcome = *outcome,
                     rival](const LockWait& wait) {
    return record_now(log_path, own, opponent, outcome, rival, wait);
  };
  return response;
}

// The rivals named so far, the most recently recorded first, for the app's field to offer.
Response rivals_route(const ServeState& state) {
  const std::string path = facts_path(state.log_path);
  FactsRead facts;
  if (const LogStatus read = read_facts(path, facts); !read) {
    return refusal(500, utf8_line(FACTS_UNREADABLE), read);
  }
  std::string body = "{\"rivals\": [";
  const std::vector<std::string> names = rivals_named(facts.records);
  for (std::size_t i = 0; i < std::min(names.size(), OFFERED_RIVALS); ++i) {
    body += i ? ", " : "";
    append_json_string(body, names[i]);
  }
  return json_response(body + "]}");
}

// "own": a letter, a name, or "-" for whatever own; "opponent": a letter or a name.
std::optional<Response> note_pairing(std::string_view own_typed, std::string_view opponent_typed,
                                     Own& own, Opponent& opponent) {
  own = own_typed == "-" ? Own::all : parse_character<Own>(own_typed);
  if (own == Own::no_name)
    return refusal(400, std::string(BAD_NOTE_OWN.utf8) + std::string(own_typed));
  opponent = parse_character<Opponent>(opponent_typed);
  if (opponent == Opponent::no_name) {
    return refusal(400, std::string(BAD_CHARACTER.utf8) + std::string(opponent_typed));
  }
  return std::nullopt;
}

// {"own": "a" or "-", "opponent": "b", "note": TEXT or null, "any": TEXT or null}: the pairing's
// note, and for one own character the note for whatever own beside it.
std::string note_json(const NotesRead& notes, Own own, Opponent opponent) {
  std::string body = "{\"own\": \"";
  body += own == Own::all ? ANY_OWN_LETTER : letter_of(own);
  body += "\", \"opponent\": \"";
  body += letter_of(opponent);
  body += "\"";
  for (const auto& [key, whose] : {std::pair{"note", own}, std::pair{"any", Own::all}}) {
    body += ", \"";
    body += key;
    body += "\": ";
    const Note* note = find_note(notes, whose, opponent);
    if (note) {
      append_json_string(body, note->text);
    } else {
      body += "null";
    }
  }
  return body + "}";
}

Response note(const ServeState& state, const Request& request) {
  bool malformed = false;
  const std::optional<std::string> own_typed = query_value(request.target, "own", malformed);
  const std::optional<std::string> opponent_typed =
      query_value(request.target, "opponent", malformed);
  if (auto bad = bad_query(malformed, request.target)) return *bad;
  Own own = Own::all;
  Opponent opponent{'a'};
  if (auto wrong =
          note_pairing(own_typed.value_or(""), opponent_typed.value_or(""), own, opponent)) {
    return *wrong;
  }
  NotesRead notes;
  if (const LogStatus read = read_notes(notes_path(state.log_path), notes); !read) {
    return refusal(500, utf8_line(NOTES_UNREADABLE), read);
  }
  return json_response(note_json(notes, own, opponent));
}

// As `matchup note` sets or clears a note: under the log's lock, the file replaced whole.
Response note_now(const std::string& log_path, Own own, Opponent opponent, std::string text,
                  const LockWait& wait) {
  const NoteChange change = change_note(log_path, own, opponent, std::move(text), wait);
  switch (change.step) {
    case NoteStep::done:
      break;
    case NoteStep::on_log:
      return refusal(409, utf8_line(NOTES_ON_LOG));
    case NoteStep::log:
      if (change.status.failure == LogFailure::busy) return lock_busy();
      return refusal(500, utf8_line(OPEN_FAILED), change.status);
    case NoteStep::read:
      return refusal(500, utf8_line(NOTES_UNREADABLE), change.status);
    case NoteStep::write:
      return refusal(500, utf8_line(NOTES_NOT_WRITTEN), change.status);
  }
  NotesRead notes;
  if (const LogStatus read = read_notes(notes_path(log_path), notes); !read) {
    return refusal(500, utf8_line(NOTES_UNREADABLE), read);
  }
  Response response = json_response(note_json(notes, own, opponent));
  // Kept as the press's answer whether or not the text was new: the same press again is the
  // same answer, and a note saved twice is saved.
  response.changed = true;
  return response;
}

Response set_note_route(ServeState& state, const Request& request) {
  const std::optional<BodyFields> body = parse_body(request.body);
  if (!body || !body->own || !body->opponent || !body->text) return refusal(400, BAD_BODY);
  Own own = Own::all;
  Opponent opponent{'a'};
  if (auto wrong = note_pairing(*body->own, *body->opponent, own, opponent)) return *wrong;
  std::string text = note_as_kept(*body->text);
  if (const TextForms* wrong = text.empty() ? nullptr : note_refusal(text)) {
    return refusal(400, std::string(without_line_end(wrong->utf8)));
  }
  Response response;
  response.change = [log_path = state.log_path, own, opponent,
                     text = std::move(text)](const LockWait& wait) {
    return note_now(log_path, own, opponent, text, wait);
  };
  return response;
}

// The line is found and compared without the lock, as the command line does while it asks;
// the removal checks under the lock that it is still the last one.
Response undo_now(const std::string& log_path, const std::string& line, const LockWait& wait) {
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, log_path, false); !opened) {
    return open_refused(file, opened);
  }
  LastMatch match;
  const LogResult<LastLine> found = last_match(file, match);
  if (!found || *found != LastLine::match) return refused_last(found);
  // The player confirmed the line the app showed; a match recorded since is not the one.
  if (shown_line(match.line) != line) return refusal(409, utf8_line(UNDO_CHANGED));
  const LogResult<Removal> removal = remove_last_match(file, match, wait);
  const LogStatus& why = removal.status;
  switch (*removal) {
    case Removal::removed: {
      if (!why) return refusal(500, utf8_line(UNDO_UNSURE), why);
      Response response = json_response(line_json(match.line) + "}");
      response.changed = true;
      return response;
    }
    case Removal::changed:
      return refusal(409, utf8_line(UNDO_CHANGED));
    case Removal::missing:
      return refusal(409, utf8_line(UNDO_LOG_GONE));
    case Removal::read_only:
      return refusal(409, utf8_line(UNDO_READ_ONLY), why);
    case Removal::kept:
      switch (why.failure) {
        case LogFailure::busy:
          return lock_busy();
        case LogFailure::read:
          return refusal(500, utf8_line(READ_FAILED), why);
        case LogFailure::sync:
          return refusal(500, utf8_line(UNDO_NOT_DURABLE), why);
        default:
          break;
      }
      break;
  }
  return refusal(500, utf8_line(UNDO_NOT_CUT), why);
}

Response undo(ServeState& state, const Request& request) {
  const std::optional<BodyFields> body = parse_body(request.body);
  if (!body) return refusal(400, BAD_BODY);
  if (!body->line) return refusal(400, UNDO_NO_LINE);
  Response response;
  response.change = [log_path = state.log_path, line = *body->line](const LockWait& wait) {
    return undo_now(log_path, line, wait);
  };
  return response;
}

// "window": session, today, all or last:N.
std::optional<LiveWindow> live_window(std::string_view window) {
  if (window == "session") return LiveWindow{LiveSpan::session};
  if (window == "today") return LiveWindow{LiveSpan::today};
  if (window == "all") return LiveWindow{LiveSpan::whole};
  if (std::optional<LogWindow> last; window.starts_with("last:") && window.size() > 5 &&
                                     (last = parse_count_entry(window.substr(5))) && last->latest) {
    return LiveWindow{LiveSpan::latest, *last->latest};
  }
  return std::nullopt;
}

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
  if (last->latest) selection.window = {LiveSpan::latest, *last->latest};
  return selection;
}

// A stream of events for the selection `choose` reads from the request's query.
using ChooseEvents = std::optional<EventSelection> (*)(const std::string& target, bool& malformed,
                                                       std::optional<Response>& wrong);
Response event_stream(ServeState& state, const Request& request, ChooseEvents choose) {
  bool malformed = false;
  std::optional<Response> wrong;
  const std::optional<EventSelection> selection = choose(request.target, malformed, wrong);
  if (auto bad = bad_query(malformed, request.target)) return *bad;
  if (!selection) return *wrong;
  Response response;
  response.content_type = "text/event-stream";
  response.body = event_report(state, *selection);
  response.events = selection;
  return response;
}

Response events(ServeState& state, const Request& request) {
  return event_stream(state, request, event_selection);
}

// What the overlay's address chooses of the figures, read by the rules every other door reads
// by: the window is the session unless chosen; the opponent a character as `own` takes one, or
// none; the count of latest outcomes as overlay_count reads it.
std::optional<EventSelection> overlay_selection(const std::string& target, bool& malformed,
                                                std::optional<Response>& wrong) {
  const std::optional<Own> own = own_selection(target, malformed);
  const std::optional<std::string> window = query_value(target, "window", malformed);
  const std::optional<std::string> opponent = query_value(target, "opponent", malformed);
  const OverlayCount count = overlay_count(target, malformed);
  if (!own) {
    bool again = false;
    wrong = refusal(
        400, std::string(BAD_SELECTION.utf8) + query_value(target, "own", again).value_or(""));
    return std::nullopt;
  }
  const std::optional<LiveWindow> live = live_window(window ? *window : "session");
  if (!live) {
    wrong = refusal(400, std::string(BAD_WINDOW) + *window);
    return std::nullopt;
  }
  const Opponent against = opponent ? parse_character<Opponent>(*opponent) : Opponent::no_name;
  if (opponent && against == Opponent::no_name) {
    wrong = refusal(400, std::string(BAD_CHARACTER.utf8) + *opponent);
    return std::nullopt;
  }
  if (count.refused) {
    wrong = refusal(400, *count.refused);
    return std::nullopt;
  }
  return EventSelection{*own, *live, true, against, count.count};
}

// The overlay's choice as its stream reads it back: letters or "all", the window in its own
// words.
std::string overlay_events(const EventSelection& chosen) {
  std::string events = "/api/overlay/events?own=";
  events += chosen.own == Own::all ? std::string("all") : std::string(1, letter_of(chosen.own));
  if (chosen.opponent != Opponent::no_name)
    events += "&opponent=" + std::string(1, letter_of(chosen.opponent));
  switch (chosen.window.span) {
    case LiveSpan::session:
      events += "&window=session";
      break;
    case LiveSpan::today:
      events += "&window=today";
      break;
    case LiveSpan::whole:
      events += "&window=all";
      break;
    case LiveSpan::latest:
      events += "&window=last:" + std::to_string(chosen.window.latest);
      break;
  }
  return events + "&count=" + std::to_string(chosen.form);
}

// What the overlay's address chooses, read here so that its script only shows:
// {"opponent": NAME or null, "events": the stream to follow, "look": how to show it
// (serve/overlay_look.h)}, or the refusal of the first parameter it cannot take.
Response overlay_choice(const Request& request) {
  bool malformed = false;
  std::optional<Response> wrong;
  const std::optional<EventSelection> chosen = overlay_selection(request.target, malformed, wrong);
  const OverlayLook look = overlay_look(request.target, malformed);
  if (auto bad = bad_query(malformed, request.target)) return *bad;
  if (!chosen) return *wrong;
  if (look.refused) return refusal(400, *look.refused);
  std::string body = "{\"opponent\": ";
  if (chosen->opponent != Opponent::no_name) {
    append_json_string(body, roster_name(static_cast<std::size_t>(roster_index(chosen->opponent)),
                                         Encoding::utf8));
  } else {
    body += "null";
  }
  body += ", \"events\": ";
  append_json_string(body, overlay_events(*chosen));
  body += ", \"look\": " + look.json + "}";
  return json_response(std::move(body));
}

// The overlay's stream, chosen as its address chooses.
Response overlay_stream(ServeState& state, const Request& request) {
  return event_stream(state, request, overlay_selection);
}

// The overlay's page, refused with its status where its address chooses nothing it can show: the
// page's script then shows why, from overlay_choice.
Response overlay_page(const Request& request) {
  Response response = page_response(WEB_OVERLAY_HTML, WEB_POLICY);
  response.status = overlay_choice(request).status;
  return response;
}

// The code the browser that `--open` started comes with: taken once, while fresh, for the
// secret, which goes behind the '#', where the app reads it and no request carries it again.
// A page of one paragraph, in the program's words, for a browser that came to the wrong place.
Response text_page(int status, std::string_view paragraph) {
  Response page = page_response(
      "<!DOCTYPE html>\n<html lang=\"ja\"><meta charset=\"utf-8\">"
      "<title>matchup</title><p>" +
          std::string(paragraph) + "</p></html>\n",
      WEB_POLICY);
  page.status = status;
  return page;
}

Response app(ServeState& state, const Request& request) {
  bool malformed = false;
  const std::optional<std::string> code = query_value(request.target, "launch", malformed);
  if (!code) return page_response(WEB_APP_HTML, WEB_POLICY);
  LaunchCode& launch = state.launch;
  if (launch.code.empty() || std::chrono::steady_clock::now() >= launch.until ||
      !same_secret(*code, launch.code)) {
    return text_page(410, LAUNCH_TAKEN);
  }
  launch.code.clear();
  Response response = page_response("", WEB_POLICY);
  response.status = 303;
  response.location = "/#token=" + state.secret;
  return response;
}

// The address a phone opens, the secret in it; empty without --lan.
std::string phone_address(const ServeState& state) {
  if (state.lan_host.empty()) return {};
  return "http://" + state.lan_host + ":" + std::to_string(state.port) +
         "/phone?token=" + state.secret;
}

// What the app shows of --lan: the phone's address and its QR code as an SVG, or null for each
// that there is not; "missing" names what the build lacks for a code. Behind the secret even
// on the loopback, for the address carries it.
Response lan(const ServeState& state) {
  const std::string address = phone_address(state);
  std::string body = "{\"address\": ";
  if (address.empty()) {
    body += "null, \"svg\": null";
  } else {
    append_json_string(body, address);
    body += ", \"svg\": ";
    if (const std::optional<QrModules> code = qr_modules(address)) {
      append_json_string(body, qr_svg(*code));
    } else {
      body += "null";
    }
  }
  body += ", \"missing\": ";
  if (const std::string_view missing = qr_library_missing(); !missing.empty()) {
    append_json_string(body, missing);
  } else {
    body += "null";
  }
  return json_response(body + "}");
}

// The latest matches the server has taken in, newest last, for the phone's list: each its line
// in the log, its characters by letter, its outcome.
Response recent(const ServeState& state) {
  if (const std::optional<std::string> trouble = log_trouble(state.last_look)) {
    return refusal(500, *trouble, state.last_look.status);
  }
  const LiveFigures& live = state.live;
  std::vector<std::string> shown;
  for (std::size_t back = 0; back < live.recent_count && shown.size() < RECENT_SHOWN; ++back) {
    const std::size_t i = live.recent_count - 1 - back;
    const LineFields& fields = live.recent[(live.recent_start + i) % RECENT_LINES];
    if (!is_match(fields) || !is_character(fields.own)) continue;
    const std::int64_t line = live.lines - static_cast<std::int64_t>(live.recent_count) +
                              static_cast<std::int64_t>(i) + 1;
    shown.push_back("{\"line\": " + std::to_string(line) + ", \"own\": \"" +
                    std::string(1, letter_of(fields.own)) + "\", \"opponent\": \"" +
                    std::string(1, letter_of(fields.opponent)) + "\", \"outcome\": \"" +
                    (fields.outcome == Outcome::win ? "win" : "loss") + "\"}");
  }
  std::string body = "{\"matches\": [";
  for (std::size_t i = shown.size(); i-- > 0;) {
    body += shown[i];
    if (i) body += ", ";
  }
  return json_response(body + "]}");
}

// The page's colours (forms/palette.h) for the app and the overlay, as CSS variables: a won
// match blue, a lost one orange, as the page, the matrix and the terminal show them.
Response palette_style() {
  std::string out = ":root { --win: ";
  out += WIN_HEX;
  out += "; --loss: ";
  out += LOSS_HEX;
  out += "; --even: ";
  const auto even = hex_of(MIDDLE_RGB);
  out.append(even.data(), even.size());
  return style(out + "; }\n");
}

// The text files for the app's streaming panel: {"folder": the folder in full, or null where
// serve writes none, "files": [{"name", "holds": what goes in it, "text": what it holds now}]}.
Response files_route(const ServeState& state) {
  std::string out = "{\"folder\": ";
  if (state.files_name.empty()) {
    out += "null";
  } else {
    append_json_string(out, state.files_name);
  }
  out += ", \"files\": [";
  const auto now =
      text_files(state.live, selection_figures(state.dated.session.figures, Own::all).total,
                 unfinished_line(state.follower));
  static_assert(std::size(TEXT_FILE_HOLDS) == TEXT_FILE_NAMES.size());
  for (std::size_t i = 0; i < now.size(); ++i) {
    out += i ? ", {\"name\": " : "{\"name\": ";
    append_json_string(out, now[i].name);
    out += ", \"holds\": ";
    append_json_string(out, TEXT_FILE_HOLDS[i]);
    out += ", \"text\": ";
    append_json_string(out, now[i].text);
    out += '}';
  }
  return json_response(out + "]}");
}

struct Route {
  std::string_view path;
  bool changes;  ///< a POST behind the secret; else a GET that changes nothing
  Response (*respond)(ServeState&, const Request&);
};

// The roster and the outcome's words, for the pages to name what they show by the words every
// other form uses.
Response words() {
  std::string out = "{\"characters\": [";
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    out += i ? ", " : "";
    out += "{\"letter\": \"";
    out += static_cast<char>(FIRST_CHARACTER + i);
    out += "\", \"name\": ";
    append_json_string(out, roster_name(i, Encoding::utf8));
    out += '}';
  }
  out += ']';
  const std::pair<std::string_view, const TextForms&> named[] = {
      {"all", TEXT_ALL},
      {"win", WIN_WORD_LONG},
      {"loss", LOSS_WORD_LONG},
      {"wins", WIN},
      {"losses", TEXT_LOSSES},
      {"win_run", TEXT_WIN_RUN},
      {"loss_run", TEXT_LOSS_RUN},
      {"win_mark", TEXT_WIN_MARK},
      {"loss_mark", TEXT_LOSS_MARK},
      {"latest_opponent", TEXT_LATEST_OPPONENT},
  };
  for (const auto& [key, text] : named) {
    out += ", \"";
    out += key;
    out += "\": ";
    append_json_string(out, text.utf8);
  }
  return json_response(out + "}");
}

const std::array<Route, 34> ROUTES = {{
    {"/", false, app},
    {"/app.css", false, [](ServeState&, const Request&) { return style(WEB_APP_CSS); }},
    {"/app.js", false, [](ServeState&, const Request&) { return script(WEB_APP_JS); }},
    {"/palette.css", false, [](ServeState&, const Request&) { return palette_style(); }},
    {"/events.js", false, [](ServeState&, const Request&) { return script(WEB_EVENTS_JS); }},
    {"/session.js", false, [](ServeState&, const Request&) { return script(WEB_SESSION_JS); }},
    {"/streaming.js", false, [](ServeState&, const Request&) { return script(WEB_STREAMING_JS); }},
    {"/rival_note.js", false,
     [](ServeState&, const Request&) { return script(WEB_RIVAL_NOTE_JS); }},
    {"/overlay", false, [](ServeState&, const Request& r) { return overlay_page(r); }},
    {"/overlay.css", false, [](ServeState&, const Request&) { return style(WEB_OVERLAY_CSS); }},
    {"/overlay.js", false, [](ServeState&, const Request&) { return script(WEB_OVERLAY_JS); }},
    {"/api/overlay", false, [](ServeState&, const Request& r) { return overlay_choice(r); }},
    {"/page", false, [](ServeState& s, const Request& r) { return page(s, r); }},
    {"/api/files", false, [](ServeState& s, const Request&) { return files_route(s); }},
    {"/api/words", false, [](ServeState&, const Request&) { return words(); }},
    {"/api/report", false, [](ServeState& s, const Request& r) { return report_route(s, r); }},
    {"/api/matrix", false, [](ServeState& s, const Request& r) { return matrix(s, r); }},
    {"/api/last", false, [](ServeState& s, const Request&) { return last_route(s); }},
    {"/api/events", false, events},
    {"/api/overlay/events", false, overlay_stream},
    {"/api/record", true, record_route},
    {"/api/undo", true, undo},
    {"/api/session", true, session_mark},
    {"/api/session/undo", true, session_unmark},
    {"/phone", false,
     [](ServeState&, const Request&) { return page_response(WEB_PHONE_HTML, WEB_POLICY); }},
    {"/phone.css", false, [](ServeState&, const Request&) { return style(WEB_PHONE_CSS); }},
    {"/phone.js", false, [](ServeState&, const Request&) { return script(WEB_PHONE_JS); }},
    {"/lan.js", false, [](ServeState&, const Request&) { return script(WEB_LAN_JS); }},
    {"/press_key.js", false, [](ServeState&, const Request&) { return script(WEB_PRESS_KEY_JS); }},
    {"/api/lan", false, [](ServeState& s, const Request&) { return lan(s); }},
    {"/api/recent", false, [](ServeState& s, const Request&) { return recent(s); }},
    {"/api/rivals", false, [](ServeState& s, const Request&) { return rivals_route(s); }},
    {"/api/note", false, [](ServeState& s, const Request& r) { return note(s, r); }},
    {"/api/note/set", true, set_note_route},
}};

// The secret a request shows: its header, and from the network its cookie too, which a page
// there cannot send in a header, since a script never reads it. An empty header is none.
std::optional<std::string> shown_token(const ServeState& state, const Request& request) {
  if (request.token && !request.token->empty()) return request.token;
  if (request.from_lan) return cookie_value(request.cookies, token_cookie_name(state));
  return std::nullopt;
}

// From the network every route is behind the secret, reads and pages included: shown in the
// first address (the QR code's), which is then kept in a cookie that no script reads and that
// no other site's page sends, and the browser sent on to the same address without it, so that
// it is neither in the history nor on the screen; or in the header, or that cookie.
std::optional<Response> lan_door(const ServeState& state, const Request& request) {
  bool malformed = false;
  const std::optional<std::string> in_address = query_value(request.target, "token", malformed);
  const bool page = request.method == "GET" && !target_path(request.target).starts_with("/api/");
  if (in_address) {
    if (!same_secret(*in_address, state.secret)) {
      return page ? text_page(403, STALE_TOKEN) : refusal(403, STALE_TOKEN);
    }
    if (!page) return std::nullopt;
    Response response = page_response("", WEB_POLICY);
    response.status = 303;
    response.location = without_query_key(request.target, "token");
    response.cookie = token_cookie_name(state) + "=" + state.secret +
                      "; Path=/; Max-Age=34560000; HttpOnly; SameSite=Strict";
    return response;
  }
  const std::optional<std::string> shown = shown_token(state, request);
  if (!shown) return page ? text_page(403, LAN_NEEDS_TOKEN) : refusal(403, LAN_NEEDS_TOKEN);
  if (!same_secret(*shown, state.secret)) {
    return page ? text_page(403, STALE_TOKEN) : refusal(403, STALE_TOKEN);
  }
  return std::nullopt;
}

}  // namespace

std::string token_cookie_name(const ServeState& state) {
  return "matchup_token_" + std::to_string(state.port);
}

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
    return refusal(500, *trouble, state.last_look.status).body;
  }
  if (selection.overlay) {
    const OverlaySelection chosen{selection.own, selection.opponent, selection.window,
                                  selection.form};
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
    read = build_report_figures(file, selection.own, LogWindow{selection.window.latest}, figures);
  }
  if (!read) return refusal(500, utf8_line(READ_FAILED), read).body;
  return report_json(figures);
}

Response route_request(ServeState& state, const Request& request) {
  // Two Hosts could each be read by a different part of a chain as the one meant.
  if (request.hosts > 1) return refusal(400, TWO_HOSTS);
  if (!own_host(state, request.host)) return refusal(403, WRONG_HOST);
  if (request.from_lan) {
    if (std::optional<Response> refused = lan_door(state, request)) return *refused;
  }
  const std::string_view path = target_path(request.target);
  for (const Route& route : ROUTES) {
    if (path != route.path) continue;
    const std::optional<std::string> token = shown_token(state, request);
    if (route.changes) {
      if (request.method != "POST") return refusal(405, WRONG_METHOD);
      if (!token) return refusal(403, WRONG_TOKEN);
      if (!same_secret(*token, state.secret)) return refusal(403, STALE_TOKEN);
      if (request.origin && !own_origin(state, *request.origin)) {
        return refusal(403, WRONG_ORIGIN);
      }
      if (request.press_key && !valid_press_key(*request.press_key)) {
        return refusal(400, BAD_PRESS_KEY);
      }
    } else if (request.method != "GET") {
      return refusal(405, WRONG_METHOD);
    } else if (path == "/api/lan" && (!token || !same_secret(*token, state.secret))) {
      return refusal(403, token ? STALE_TOKEN : WRONG_TOKEN);
    } else if (route.respond == app || path == "/overlay") {
      // The pages a person keeps the address of: one with a token that is no longer the
      // server's says what to do, rather than failing at the first press.
      bool malformed = false;
      if (const auto token = query_value(request.target, "token", malformed);
          token && !same_secret(*token, state.secret)) {
        return text_page(403, STALE_TOKEN);
      }
    }
    return route.respond(state, request);
  }
  return refusal(404, NO_SUCH_ROUTE);
}

std::string event_key(const EventSelection& selection) {
  return std::string(1, letter_of(selection.own)) + ":" +
         std::to_string(static_cast<int>(selection.window.span)) + ":" +
         std::to_string(selection.window.latest) +
         (selection.overlay ? ":" + std::string(1, letter_of(selection.opponent)) + ":" +
                                  std::to_string(selection.form)
                            : std::string());
}
