/*
 * Runs one table of texts and ranges through read_number and checks the fault, the value and the
 * bool conversion of each result.
 */
#include "base/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

namespace {

// With this as the upper bound no 64-bit value is above the range, so 18446744073709551616, one
// more, is refused only through the overflow that from_chars reports.
constexpr std::uint64_t MOST = std::numeric_limits<std::uint64_t>::max();

struct Case {
  std::string_view text;
  std::uint64_t lowest, highest;
  // Stays 0 in a row with a fault, since read_number gives back no partial number: "11" up to 10
  // yields 0, not 11.
  std::uint64_t value;
  NumberFault fault;
};

}  // namespace

TEST(ReadNumber, DigitsAloneWithinTheRange) {
  // A stray byte outranks overflow: the long run of nines ending in x is not_digits, because
  // from_chars passes all the digits before it stops.
  const Case cases[] = {
      {"0", 0, 10, 0, NumberFault::none},
      {"007", 0, 10, 7, NumberFault::none},
      {"10", 0, 10, 10, NumberFault::none},
      {"11", 0, 10, 0, NumberFault::too_large},
      {"0", 1, 10, 0, NumberFault::too_small},
      {"65535", 0, 65535, 65535, NumberFault::none},
      {"65536", 0, 65535, 0, NumberFault::too_large},
      {"18446744073709551615", 0, MOST, MOST, NumberFault::none},
      {"18446744073709551616", 0, MOST, 0, NumberFault::too_large},
      {"99999999999999999999999999", 0, MOST, 0, NumberFault::too_large},
      {"", 0, 10, 0, NumberFault::empty},
      {"+5", 0, 10, 0, NumberFault::not_digits},
      {"-5", 0, 10, 0, NumberFault::not_digits},
      {" 5", 0, 10, 0, NumberFault::not_digits},
      {"5 ", 0, 10, 0, NumberFault::not_digits},
      {"5x", 0, 10, 0, NumberFault::not_digits},
      {"1.0", 0, 10, 0, NumberFault::not_digits},
      {"0x10", 0, 100, 0, NumberFault::not_digits},
      {"99999999999999999999999x", 0, MOST, 0, NumberFault::not_digits},
      {"\xef\xbc\x95", 0, 10, 0, NumberFault::not_digits},  // a full-width 5
  };
  for (const Case& c : cases) {
    const ReadNumber read = read_number(c.text, c.lowest, c.highest);
    // The text is printed on failure to tell which row failed, as the rows share these lines.
    EXPECT_EQ(read.fault, c.fault) << '"' << c.text << '"';
    EXPECT_EQ(read.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(static_cast<bool>(read), c.fault == NumberFault::none) << '"' << c.text << '"';
  }
}
