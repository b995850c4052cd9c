// The report's event stream, and the one document each of its events is: the server sends it
// on the first request and again after every change of the log.
//
//   GET  /api/events?own&last|window   server-sent events: the report after every change;
//                               window=session and window=today are chosen by the facts beside
//                               the log, and their report says what was chosen ("chosen")
#pragma once

#include <optional>
#include <string>

#include "log/log_follower.h"
#include "serve/exchange.h"
#include "serve/serve_state.h"

Response events_route(ServeState& state, const Request& request);

/// A stream of events for the selection `choose` reads from the request's query: the refusal of
/// its query, or the stream with its first event.
using ChooseEvents = std::optional<EventSelection> (*)(const std::string& target, bool& malformed,
                                                       std::optional<Response>& wrong);
Response event_stream(ServeState& state, const Request& request, ChooseEvents choose);

/// The report JSON of `selection` as the log now stands: the data of one event; while the log
/// cannot be read, or is refused, {"error": why} instead.
std::string event_report(ServeState& state, const EventSelection& selection);

/// The same text for two selections whose events are the same document, so that one is made
/// for every stream that shows it.
std::string event_key(const EventSelection& selection);

/// Why the figures cannot be shown after `look`, in the command line's words as one line of
/// UTF-8 (a log in UTF-16, or the system's reason for a failed read); none when they can.
std::optional<std::string> log_trouble(const FollowResult& look);
