// The overlay's routes, for streaming software:
//
//   GET  /overlay?own&opponent&window   the overlay (overlay.html, with overlay.js,
//                               overlay.css, events.js); 400 for a choice it refuses
//   GET  /api/overlay?own&opponent&window&count&layout&...   what the overlay's address
//                               chooses, as the overlay follows it: {"opponent", "events",
//                               "look"}, or the refusal
//   GET  /api/overlay/events?own&opponent&window&count   server-sent events: the overlay's
//                               figures (serve/overlay_figures.h) after every change
//
// The address is read here, the figures by serve/overlay_figures and the look by
// serve/overlay_look, so that the overlay's script only shows them.
#pragma once

#include "serve/exchange.h"
#include "serve/serve_state.h"

Response overlay_page_route(ServeState& state, const Request& request);
Response overlay_choice_route(ServeState& state, const Request& request);
Response overlay_events_route(ServeState& state, const Request& request);
