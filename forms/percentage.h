// The win percentage as every report shows it.
#pragma once

#include <cstdint>
#include <string>

/// 100 * wins / (wins + losses) rounded to two decimals, an exact half to the even digit, as
/// "33.33"; exact for any counts. wins + losses must not be 0.
std::string format_percentage(std::int64_t wins, std::int64_t losses);

/// Hundredths of a percent as the percentage with two decimals: 3333 as "33.33".
std::string format_hundredths(std::uint64_t hundredths);
