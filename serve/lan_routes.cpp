#include "serve/lan_routes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "forms/report_json.h"
#include "serve/event_routes.h"
#include "serve/qr_code.h"

namespace {

// The address a phone opens, the secret in it; empty without --lan.
std::string phone_address(const ServeState& state) {
  if (state.lan_host.empty()) return {};
  return "http://" + state.lan_host + ":" + std::to_string(state.port) +
         "/phone?token=" + state.secret;
}

}  // namespace

// What the app shows of --lan: the phone's address and its QR code as an SVG, or null for each
// that there is not; "missing" names what the build lacks for a code. Behind the secret even
// on the loopback, for the address carries it.
Response lan_route(ServeState& state, const Request&) {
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
Response recent_route(ServeState& state, const Request&) {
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
