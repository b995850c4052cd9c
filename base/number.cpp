#include "base/number.h"

#include <charconv>
#include <system_error>

ReadNumber read_number(std::string_view text, std::uint64_t lowest, std::uint64_t highest) {
  if (text.empty()) return {0, NumberFault::empty};
  // For an unsigned type from_chars takes neither a space nor a sign, and it stops at the first
  // byte that is no digit, past any number of digits that overflow.
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (stop != end) return {0, NumberFault::not_digits};
  if (error == std::errc::result_out_of_range || value > highest) {
    return {0, NumberFault::too_large};
  }
  if (value < lowest) return {0, NumberFault::too_small};
  return {value, NumberFault::none};
}
