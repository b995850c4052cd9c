// Dates and durations as a player types them on the command line: a day as YYYY-MM-DD, and a
// gap between sessions as hours, minutes and seconds ("3h", "90m", "1h30m").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/local_time.h"

/// "2026-12-25": four digits, two, two, with dashes, a day the month has; none otherwise.
std::optional<CivilDate> parse_typed_date(std::string_view typed);

/// The longest gap a session may be given: thirty days.
inline constexpr std::int64_t LONGEST_GAP = 30 * 24 * 60 * 60;

/// "3h", "90m", "45s", "1h30m": numbers each followed by h, m or s, in any order, adding up to
/// at least a second and at most LONGEST_GAP; the seconds, or none.
std::optional<std::int64_t> parse_duration(std::string_view typed);

/// The date as typed: "2026-12-25".
std::string date_text(CivilDate date);
