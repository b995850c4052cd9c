#include "forms/percentage.h"

std::string format_percentage(std::int64_t wins, std::int64_t losses) {
  // Hundredths of a percent in integers: the same digits on every compiler and for any count.
  __extension__ typedef unsigned __int128 Wide;
  const Wide total = static_cast<Wide>(wins) + static_cast<Wide>(losses);
  const Wide scaled = static_cast<Wide>(wins) * 10000;
  auto hundredths = static_cast<std::uint64_t>(scaled / total);
  const Wide twice_rest = (scaled % total) * 2;
  if (twice_rest > total || (twice_rest == total && hundredths % 2 == 1)) ++hundredths;
  return format_hundredths(hundredths);
}

std::string format_hundredths(std::uint64_t hundredths) {
  const std::uint64_t cents = hundredths % 100;
  return std::to_string(hundredths / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}
