// The fixed routes of `matchup serve` and the doors in front of them: the Host a request names,
// and for every request that changes anything, POST with the secret and the server's own
// origin. Nothing from disk is served but what these routes make.
//
// Each route is in the file of its concern, whose header lists its routes and what they answer:
//
//   serve/web_routes.h          /, /phone, the scripts and styles of web/, /palette.css,
//                               /api/words
//   serve/report_routes.h       /api/report, /api/matrix, /page: the command line's figures
//   serve/event_routes.h        /api/events: the report after every change
//   serve/overlay_routes.h      /overlay, /api/overlay, /api/overlay/events
//   serve/text_file_routes.h    /api/files: the text files for streaming programs
//   serve/record_routes.h       /api/last, /api/record, /api/undo
//   serve/session_routes.h      /api/session, /api/session/undo
//   serve/rival_note_routes.h   /api/rivals, /api/note, /api/note/set
//   serve/lan_routes.h          /api/lan, /api/recent: what --lan adds for a phone
//
// This file holds only the table of them and the doors in front.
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

#include <string>

#include "serve/exchange.h"
#include "serve/serve_state.h"

Response route_request(ServeState& state, const Request& request);

/// The cookie a browser on the network keeps the secret in: one for each port, as two servers
/// on one machine keep two secrets and a browser sends a host's cookies to all its ports.
std::string token_cookie_name(const ServeState& state);
