/*
 * Turns typed dates and durations into values, and dates back into text. Both parsers take the
 * whole text or nothing: nothing is trimmed and no partial result comes back. Dates are read from
 * fixed columns, while durations are consumed from the front as number-and-unit pairs.
 */
#include "words/typed_dates.h"

#include <array>
#include <cstdio>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<CivilDate> parse_typed_date(std::string_view typed) {
  if (typed.size() != 10 || typed[4] != '-' || typed[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t sizes[3] = {4, 2, 2};
  for (std::size_t p = 0; p < 3; ++p) {
    for (std::size_t i = starts[p]; i < starts[p] + sizes[p]; ++i) {
      if (!is_digit(typed[i])) return std::nullopt;
      parts[p] = parts[p] * 10 + (typed[i] - '0');
    }
  }
  const CivilDate date{parts[0], parts[1], parts[2]};
  // The month is tested first, so days_in_month is asked only about months 1 to 12.
  if (date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > days_in_month(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

std::optional<std::int64_t> parse_duration(std::string_view typed) {
  if (typed.empty()) return std::nullopt;
  std::int64_t total = 0;
  while (!typed.empty()) {
    std::int64_t number = 0;
    std::size_t digits = 0;
    for (; digits < typed.size() && is_digit(typed[digits]); ++digits) {
      number = number * 10 + (typed[digits] - '0');
      // Stopping here bounds number however many digits follow, so neither the next digit nor the
      // multiplication by up to 3600 can overflow.
      if (number > LONGEST_GAP) return std::nullopt;
    }
    // Fails on a unit without a number ("h") and on a number without a unit ("3").
    if (digits == 0 || digits == typed.size()) return std::nullopt;
    const char unit = typed[digits];
    const std::int64_t seconds = unit == 'h' ? 3600 : unit == 'm' ? 60 : unit == 's' ? 1 : 0;
    if (seconds == 0) return std::nullopt;
    total += number * seconds;
    if (total > LONGEST_GAP) return std::nullopt;
    typed.remove_prefix(digits + 1);
  }
  if (total < 1) return std::nullopt;
  return total;
}

std::string date_text(CivilDate date) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", date.year % 10000, date.month,
                date.day);
  return text.data();
}
