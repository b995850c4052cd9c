// The routes of the app's rival field and the matchup's note, kept beside the log:
//
//   GET  /api/rivals            {"rivals": [NAME, ...]}: the rivals named so far, the most
//                               recently recorded first (100 at most)
//   GET  /api/note?own&opponent {"own", "opponent", "note", "any"}: the pairing's note (own a
//                               letter, a name or "-" for whatever own) and the note for
//                               whatever own beside it, each the text or null
//   POST /api/note/set          {"own", "opponent", "text"}: as `matchup note` sets the note
//                               (an empty text takes it away); answers as GET /api/note
#pragma once

#include "serve/exchange.h"
#include "serve/serve_state.h"

Response rivals_route(ServeState& state, const Request& request);
Response note_route(ServeState& state, const Request& request);
Response set_note_route(ServeState& state, const Request& request);
