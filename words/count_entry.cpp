#include "words/count_entry.h"

#include <cstdint>
#include <limits>

#include "base/number.h"

std::optional<LogWindow> parse_count_entry(std::string_view entry) {
  if (entry == "a") return LogWindow{};
  if (entry.empty()) return LogWindow{0};
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  const ReadNumber count = read_number(entry, 0, MAX);
  // A count beyond the log keeps the whole log, however large the count.
  if (count.fault == NumberFault::too_large) return LogWindow{MAX};
  if (!count) return std::nullopt;
  return LogWindow{static_cast<std::int64_t>(count.value)};
}
