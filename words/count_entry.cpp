#include "words/count_entry.h"

#include <cstdint>
#include <limits>

std::optional<LogWindow> parse_count_entry(std::string_view entry) {
  if (entry == "a") return LogWindow{};
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  std::int64_t latest = 0;
  for (char c : entry) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // A count beyond the log keeps the whole log, however large the count.
    latest = latest > (MAX - digit) / 10 ? MAX : latest * 10 + digit;
  }
  return LogWindow{latest};
}
