// The fixed routes of `matchup serve` and the doors in front of them: the Host a request names,
// and for every request that changes anything, POST with the secret and the server's own
// origin. Nothing from disk is served but what these routes make.
//
//   GET  /                      the app
//   GET  /overlay               the overlay for streaming software
//   GET  /page?own&last         the page of `matchup html`, which the app shows
//   GET  /api/report?own&last   `matchup report --format json`
//   GET  /api/matrix?last       `matchup matrix --format json`
//   GET  /api/last              the last match, as undo would take it back
//   GET  /api/events?own&last|window   server-sent events: the report after every change
//   POST /api/record            {"own", "opponent", "outcome"}, as `matchup record` records
//   POST /api/undo              {"line"}: the last match, only while it is still that line
//   POST /api/session           a new session from now on
#pragma once

#include <optional>
#include <string>

#include "serve/exchange.h"
#include "serve/serve_state.h"

Response route_request(ServeState& state, const Request& request);

/// Why the figures cannot be shown after `look`, in the command line's words as one line of
/// UTF-8 (a log in UTF-16, or the system's reason for a failed read); none when they can.
std::optional<std::string> log_trouble(const FollowResult& look);

/// The report JSON of `selection` as the log now stands: the data of one event; while the log
/// cannot be read, or is refused, {"error": why} instead.
std::string event_report(ServeState& state, const EventSelection& selection);

/// A refusal as JSON: {"error": MESSAGE}.
Response refusal(int status, std::string_view message_utf8);
