// The routes that record a match and take one back, as `matchup record` and `matchup undo` do:
//
//   GET  /api/last              the last match, as undo would take it back: {"line"}
//   POST /api/record            {"own", "opponent", "outcome", "vs"}, as `matchup record`
//                               records, "vs" the rival's name (none, or empty, for no one):
//                               {"line", "number", "date_kept"}; where the match is stored but
//                               its date could not be kept beside the log, "date_kept" is false
//                               and "date_error" (and "date_reason") say why
//   POST /api/undo              {"line"}: the last match, only while it is still that line
//
// Recording and undo are changes: they wait for the log's lock off the server's loop.
#pragma once

#include "serve/exchange.h"
#include "serve/serve_state.h"

Response last_route(ServeState& state, const Request& request);
Response record_route(ServeState& state, const Request& request);
Response undo_route(ServeState& state, const Request& request);
