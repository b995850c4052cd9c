// A number as it is typed or written: a count, a line number, a port, a width. Every one is read
// by this one rule, so that "+5", " 5" or "5x" are refused alike wherever they are typed, and
// each caller says only the range it takes.
#pragma once

#include <cstdint>
#include <string_view>

/// Why a text is not a number in the range asked for.
enum class NumberFault {
  none,
  empty,       ///< no digits at all
  not_digits,  ///< anything but the ASCII digits 0 to 9: a sign, a space, a point
  too_small,   ///< below the range
  too_large,   ///< above the range, however many digits
};

struct ReadNumber {
  std::uint64_t value = 0;  ///< the number, when fault is none
  NumberFault fault = NumberFault::none;
  explicit operator bool() const { return fault == NumberFault::none; }
};

/// `text`, decimal digits alone, as a number from `lowest` to `highest`.
ReadNumber read_number(std::string_view text, std::uint64_t lowest, std::uint64_t highest);
