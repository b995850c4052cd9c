#include "serve/web_routes.h"

#include <chrono>
#include <string>
#include <utility>

#include "forms/palette.h"
#include "forms/report_json.h"
#include "serve/query.h"
#include "serve/secret.h"
#include "serve/serve_texts.h"
#include "serve/web_files.h"
#include "words/report_words.h"
#include "words/texts.h"

// The code the browser that `--open` started comes with: taken once, while fresh, for the
// secret, which goes behind the '#', where the app reads it and no request carries it again.
Response app_route(ServeState& state, const Request& request) {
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

// The page's colours (forms/palette.h) for the app and the overlay, as CSS variables: a won
// match blue, a lost one orange, as the page, the matrix and the terminal show them.
Response palette_route(ServeState&, const Request&) {
  std::string out = ":root { --win: ";
  out += WIN_HEX;
  out += "; --loss: ";
  out += LOSS_HEX;
  out += "; --even: ";
  const auto even = hex_of(MIDDLE_RGB);
  out.append(even.data(), even.size());
  return style(out + "; }\n");
}

// The roster and the outcome's words, for the pages to name what they show by the words every
// other form uses.
Response words_route(ServeState&, const Request&) {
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

Response phone_route(ServeState&, const Request&) {
  return page_response(WEB_PHONE_HTML, WEB_POLICY);
}
