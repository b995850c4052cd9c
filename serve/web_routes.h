// The pages and the files they load, as serve/web/ holds them (serve/web_files.h), and what
// the pages take from the program itself:
//
//   GET  /                      the app (app.html, with app.js, app.css, events.js,
//                               session.js, ...); /?launch=CODE opens it once for `--open`
//   GET  /phone                 the page a phone opens under --lan (phone.html, with phone.js,
//                               phone.css, events.js, press_key.js and one_press.js, which the
//                               app takes too)
//   GET  /palette.css           the page's colours (forms/palette.h) as CSS variables
//   GET  /api/words             the roster and the outcome's words, as every other form says
//                               them
//   GET  /NAME.js, /NAME.css    the scripts and styles, each at its own name
#pragma once

#include <string_view>

#include "serve/exchange.h"
#include "serve/serve_state.h"

Response app_route(ServeState& state, const Request& request);
Response phone_route(ServeState& state, const Request& request);
Response palette_route(ServeState& state, const Request& request);
Response words_route(ServeState& state, const Request& request);

/// A script or a style sheet of web/, as it is.
template <const std::string_view& file>
Response script_route(ServeState&, const Request&) {
  return script(file);
}
template <const std::string_view& file>
Response style_route(ServeState&, const Request&) {
  return style(file);
}
