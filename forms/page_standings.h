// The page's line of best and worst: "得意: 咲夜 62.50% (30.57–86.32%)、…", each named with its
// rate and interval, which decided its place. The report's summary names opponents by it, the
// rivals' section rivals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/function_ref.h"
#include "stats/tally.h"

/// A span of class `kind` ("best" or "worst"): `head`, then each of `places` as `name(place)`,
/// escaped, with the rate and interval of `tally(place)`; the word for none where there is none.
void append_page_standing(std::string& out, std::string_view kind, std::string_view head,
                          const std::vector<std::size_t>& places,
                          function_ref<std::string_view(std::size_t)> name,
                          function_ref<const Tally&(std::size_t)> tally);
