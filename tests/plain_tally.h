// The plain tally of a stored log, for checking the figures against: each line of the plain
// reading counted on its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "stats/tally.h"
#include "tests/plain_reading.h"

/// Against each opponent for `selection`, over the lines after the first `skip`.
inline TallyTable plain_tally(std::string_view stored, Own selection, std::int64_t skip) {
  TallyTable table{};
  const std::vector<LineFields> lines = plain_lines(stored);
  for (std::size_t i = static_cast<std::size_t>(std::max<std::int64_t>(skip, 0)); i < lines.size();
       ++i) {
    const LineFields& f = lines[i];
    if (selection != Own::all && f.own != selection) continue;
    if (!is_match(f)) continue;
    Tally& t = table[static_cast<std::size_t>(roster_index(f.opponent))];
    ++(f.outcome == Outcome::win ? t.wins : t.losses);
  }
  return table;
}
