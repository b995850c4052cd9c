// What a route's query chooses of the figures, in the command line's terms, read one way for
// every route that takes it: whose matches ("own"), how many of the latest ("last") and which
// window the live figures keep ("window").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "log/line_reader.h"
#include "log/roster.h"
#include "serve/exchange.h"
#include "serve/live_figures.h"

/// "own": a letter, a name, "l" or "all"; absent, all characters. None for a name it refuses.
std::optional<Own> own_selection(const std::string& target, bool& malformed);

/// "last": digits as `--last` takes them; absent, the whole log. None for a count it refuses.
std::optional<LogWindow> last_window(const std::string& target, bool& malformed);

/// A window as the live figures keep it: session, today, all or last:N.
std::optional<LiveWindow> live_window(std::string_view window);

/// The refusal of a query that could not be read at all; none when it could.
std::optional<Response> bad_query(bool malformed, const std::string& target);
