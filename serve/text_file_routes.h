// The text files for the app's streaming panel, as serve/text_files writes them:
//
//   GET  /api/files             {"folder", "files": [{"name", "holds", "text"}]}
#pragma once

#include "serve/exchange.h"
#include "serve/serve_state.h"

Response files_route(ServeState& state, const Request& request);
