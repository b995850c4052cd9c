// The routes of the figures as the command line prints them, read from the log afresh at each
// request:
//
//   GET  /api/report?own&last|window   `matchup report --format json`; window=session or
//                               window=today: that window's report, as its events send it
//   GET  /api/matrix?last       `matchup matrix --format json`
//   GET  /page?own&last|window  the page of `matchup html`, which the app shows; window=session
//                               or window=today: the page of the lines that window chose
#pragma once

#include "serve/exchange.h"
#include "serve/serve_state.h"

Response report_route(ServeState& state, const Request& request);
Response matrix_route(ServeState& state, const Request& request);
Response page_route(ServeState& state, const Request& request);
