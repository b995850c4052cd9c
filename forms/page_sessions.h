// The page's table of sessions, the latest first: when each began, its matches, wins and losses,
// rate and interval, numbered as `--session N` takes them.
#pragma once

#include <string>

#include "stats/dated_figures.h"

/// The latest sessions the table shows; the count of those before them is said under it.
inline constexpr std::size_t SESSIONS_SHOWN = 20;

/// The table of `figures`' sessions as an HTML element, with the count of undated matches; a
/// line saying so when none is dated.
void page_sessions(std::string& out, const DatedFigures& figures);
