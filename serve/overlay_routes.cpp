#include "serve/overlay_routes.h"

#include <optional>
#include <string>
#include <utility>

#include "forms/report_json.h"
#include "log/roster.h"
#include "serve/event_routes.h"
#include "serve/overlay_look.h"
#include "serve/query.h"
#include "serve/query_choices.h"
#include "serve/serve_texts.h"
#include "serve/web_files.h"
#include "words/texts.h"
#include "words/typed_words.h"

namespace {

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

}  // namespace

// What the overlay's address chooses, read here so that its script only shows:
// {"opponent": NAME or null, "events": the stream to follow, "look": how to show it
// (serve/overlay_look.h)}, or the refusal of the first parameter it cannot take.
Response overlay_choice_route(ServeState&, const Request& request) {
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
Response overlay_events_route(ServeState& state, const Request& request) {
  return event_stream(state, request, overlay_selection);
}

// The overlay's page, refused with its status where its address chooses nothing it can show: the
// page's script then shows why, from overlay_choice_route.
Response overlay_page_route(ServeState& state, const Request& request) {
  Response response = page_response(WEB_OVERLAY_HTML, WEB_POLICY);
  response.status = overlay_choice_route(state, request).status;
  return response;
}
