// The routes of the player's own session marks, kept in the facts file beside the log, so that a
// session the app began outlives the server:
//
//   POST /api/session           a new session from now: the first match recorded after the mark
//                               begins it; {"mark": TIME}, the local time written
//   POST /api/session/undo      {"mark": TIME}: takes the latest mark back, only while it is
//                               still that one; {"mark": TIME}
//
// Both are changes behind the secret, made off the server's loop under the log's lock, as a
// record is, and made once under one Idempotency-Key.
#pragma once

#include "serve/exchange.h"
#include "serve/serve_state.h"

Response session_mark(ServeState& state, const Request& request);
Response session_unmark(ServeState& state, const Request& request);

/// The report JSON of `selection` over the session or today, as last counted, with what was
/// chosen: {..., "chosen": {"window": "session" or "today", "since", "until": DATE or null,
/// "session": {"number", "start", "matches"} or null, "undated": N}}; while the facts could not
/// be read, {"error": why} instead.
std::string dated_report(const DatedWindows& windows, const EventSelection& selection);
