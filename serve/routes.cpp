#include "serve/routes.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "serve/event_routes.h"
#include "serve/lan_routes.h"
#include "serve/overlay_routes.h"
#include "serve/presses.h"
#include "serve/query.h"
#include "serve/record_routes.h"
#include "serve/report_routes.h"
#include "serve/rival_note_routes.h"
#include "serve/secret.h"
#include "serve/serve_texts.h"
#include "serve/session_routes.h"
#include "serve/text_file_routes.h"
#include "serve/web_files.h"
#include "serve/web_routes.h"

// The doors come first, in route_request, so that no route can forget one; each route, in the
// file its header names, then reads its query or body and answers with the same functions the
// command line prints from.

namespace {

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

struct Route {
  std::string_view path;
  bool changes;  ///< a POST behind the secret; else a GET that changes nothing
  Response (*respond)(ServeState&, const Request&);
};

const std::array<Route, 35> ROUTES = {{
    {"/", false, app_route},
    {"/app.css", false, style_route<WEB_APP_CSS>},
    {"/app.js", false, script_route<WEB_APP_JS>},
    {"/palette.css", false, palette_route},
    {"/events.js", false, script_route<WEB_EVENTS_JS>},
    {"/session.js", false, script_route<WEB_SESSION_JS>},
    {"/streaming.js", false, script_route<WEB_STREAMING_JS>},
    {"/rival_note.js", false, script_route<WEB_RIVAL_NOTE_JS>},
    {"/overlay", false, overlay_page_route},
    {"/overlay.css", false, style_route<WEB_OVERLAY_CSS>},
    {"/overlay.js", false, script_route<WEB_OVERLAY_JS>},
    {"/api/overlay", false, overlay_choice_route},
    {"/page", false, page_route},
    {"/api/files", false, files_route},
    {"/api/words", false, words_route},
    {"/api/report", false, report_route},
    {"/api/matrix", false, matrix_route},
    {"/api/last", false, last_route},
    {"/api/events", false, events_route},
    {"/api/overlay/events", false, overlay_events_route},
    {"/api/record", true, record_route},
    {"/api/undo", true, undo_route},
    {"/api/session", true, session_mark},
    {"/api/session/undo", true, session_unmark},
    {"/phone", false, phone_route},
    {"/phone.css", false, style_route<WEB_PHONE_CSS>},
    {"/phone.js", false, script_route<WEB_PHONE_JS>},
    {"/lan.js", false, script_route<WEB_LAN_JS>},
    {"/press_key.js", false, script_route<WEB_PRESS_KEY_JS>},
    {"/one_press.js", false, script_route<WEB_ONE_PRESS_JS>},
    {"/api/lan", false, lan_route},
    {"/api/recent", false, recent_route},
    {"/api/rivals", false, rivals_route},
    {"/api/note", false, note_route},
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
    } else if (route.respond == app_route || path == "/overlay") {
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
