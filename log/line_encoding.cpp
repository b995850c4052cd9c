/*
 * Reduces a name search to one encoding; the text overload runs the search and the UTF-8 check,
 * then defers to the other.
 */
#include "log/line_encoding.h"

std::optional<Encoding> naming_encoding(bool utf8_line, const NameSearch& search) {
  const auto names_in = [&search](Encoding encoding) {
    // A lowest index of ROSTER_SIZE or above counts as no name found.
    return search.lowest[static_cast<std::size_t>(encoding)] < ROSTER_SIZE;
  };
  if (!utf8_line && names_in(Encoding::shift_jis)) return Encoding::shift_jis;
  if (names_in(Encoding::utf8)) return Encoding::utf8;
  return std::nullopt;
}

std::optional<Encoding> naming_encoding(std::string_view line) {
  NameSearch search;
  search_names(search, line);
  return naming_encoding(is_utf8_line(line), search);
}
