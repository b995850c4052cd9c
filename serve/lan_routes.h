// What --lan adds for a phone on the network:
//
//   GET  /api/lan               the phone's address and its QR code: {"address", "svg",
//                               "missing"}, behind the secret, which the address holds
//   GET  /api/recent            the latest matches taken in: {"matches": [{"line", "own",
//                               "opponent", "outcome"}]}, newest last
//
// The phone's page itself is one of web/'s files (serve/web_routes.h); the door that keeps the
// network out without the secret is the dispatch's (serve/routes.cpp).
#pragma once

#include <cstddef>

#include "serve/exchange.h"
#include "serve/serve_state.h"

/// How many of the latest matches /api/recent gives.
inline constexpr std::size_t RECENT_SHOWN = 5;

Response lan_route(ServeState& state, const Request& request);
Response recent_route(ServeState& state, const Request& request);
