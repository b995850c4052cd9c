// The fixed routes of `matchup serve` and the doors in front of them: the Host a request names,
// and for every request that changes anything, POST with the secret and the server's own
// origin. Nothing from disk is served but what these routes make.
//
//   GET  /                      the app (serve/web/app.html, with app.js, app.css, events.js,
//                               session.js)
//   GET  /overlay?own&opponent&window   the overlay for streaming software (overlay.html, with
//                               overlay.js, overlay.css, events.js); 400 for a choice it refuses
//   GET  /api/overlay?own&opponent&window&count&layout&...   what the overlay's address
//                               chooses, as the overlay follows it: {"opponent", "events",
//                               "look"}, or the refusal
//   GET  /api/overlay/events?own&opponent&window&count   server-sent events: the overlay's
//                               figures (serve/overlay_figures.h) after every change
//   GET  /palette.css           the page's colours (forms/palette.h) as CSS variables
//   GET  /api/files             the text files: {"folder", "files": [{"name", "holds", "text"}]}
//   GET  /page?own&last|window  the page of `matchup html`, which the app shows; window=session
//                               or window=today: the page of the lines that window chose
//   GET  /api/report?own&last|window   `matchup report --format json`; window=session or
//                               window=today: that window's report, as its events send it
//   GET  /api/matrix?last       `matchup matrix --format json`
//   GET  /api/last              the last match, as undo would take it back
//   GET  /api/events?own&last|window   server-sent events: the report after every change;
//                               window=session and window=today are chosen by the facts beside
//                               the log, and their report says what was chosen ("chosen")
//   GET  /api/rivals            {"rivals": [NAME, ...]}: the rivals named so far, the most
//                               recently recorded first (100 at most)
//   GET  /api/note?own&opponent {"own", "opponent", "note", "any"}: the pairing's note (own a
//                               letter, a name or "-" for whatever own) and the note for
//                               whatever own beside it, each the text or null
//   POST /api/record            {"own", "opponent", "outcome", "vs"}, as `matchup record`
//                               records, "vs" the rival's name (none, or empty, for no one):
//                               {"line", "number", "date_kept"}; where the match is stored but
//                               its date could not be kept beside the log, "date_kept" is false
//                               and "date_error" (and "date_reason") say why
//   POST /api/undo              {"line"}: the last match, only while it is still that line
//   POST /api/session           a new session from now on, marked in the facts file beside the
//                               log; POST /api/session/undo takes it back (serve/session_routes.h)
//   POST /api/note/set          {"own", "opponent", "text"}: as `matchup note` sets the note
//                               (an empty text takes it away); answers as GET /api/note
//   GET  /phone                 the page a phone opens under --lan (phone.html, with phone.js,
//                               phone.css, events.js, press_key.js, which the app takes too)
//   GET  /lan.js                what the app shows of --lan
//   GET  /api/lan               the phone's address and its QR code: {"address", "svg",
//                               "missing"}, behind the secret, which the address holds
//   GET  /api/recent            the latest matches taken in: {"matches": [{"line", "own",
//                               "opponent", "outcome"}]}, newest last
//
// With --lan the server listens on a network address too, and there every route is behind the
// secret (lan_door in routes.cpp): the QR code's address holds it, and the browser keeps it in
// a cookie (token_cookie_name) that no script reads and no other site sends.
//
// A refusal or a failure answers {"error": MESSAGE}, and {"error": MESSAGE, "reason": REASON}
// when the system gave a reason (REASON in ASCII, as "No space left on device").
//
// One press, one change: the app sends each press of record, undo or a note with a header
// `Idempotency-Key: K`, K 16 to 64 letters, digits, '-' or '_', made anew for every press
// (crypto.randomUUID() does). A request with a key that one of the last 64 changes was made
// under, or one still being made under, changes nothing: it gets the first request's answer,
// status and body alike, once that one is done. An answer that changed nothing (a refusal, a
// failure, the lock not taken in time) is not kept, so the same key may try again. The same key
// with another route or another body is refused with 409, and a malformed key with 400. A
// request without the header (the command line's curl, an older page) is a change of its own.
//
// Recording and undo wait for the log's lock off the server's loop, for at most LOCK_SECONDS
// (serve/server.h); past that they answer 503 and write nothing.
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

/// How many of the latest matches /api/recent gives.
inline constexpr std::size_t RECENT_SHOWN = 5;

/// The cookie a browser on the network keeps the secret in: one for each port, as two servers
/// on one machine keep two secrets and a browser sends a host's cookies to all its ports.
std::string token_cookie_name(const ServeState& state);

/// The same text for two selections whose events are the same document, so that one is made
/// for every stream that shows it.
std::string event_key(const EventSelection& selection);
