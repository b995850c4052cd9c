#include "log/line_encoding.h"

void check_utf8(Utf8Check& c, std::string_view piece) {
  for (std::size_t at = 0; at < piece.size() && c.valid; ++at) {
    const auto byte = static_cast<unsigned char>(piece[at]);
    if (c.pending > 0) {
      c.valid = byte >= c.low && byte <= c.high;
      --c.pending;
      c.low = 0x80;
      c.high = 0xbf;
      continue;
    }
    if (byte < 0x80) continue;
    c.multi_byte = true;
    // The lead byte says how many continuation bytes follow and, for a few leads, narrows the
    // first of them, which rules out overlong forms, surrogates and code points past U+10FFFF.
    if (byte >= 0xc2 && byte <= 0xdf) {
      c.pending = 1;
    } else if (byte >= 0xe0 && byte <= 0xef) {
      c.pending = 2;
      if (byte == 0xe0) c.low = 0xa0;
      if (byte == 0xed) c.high = 0x9f;
    } else if (byte >= 0xf0 && byte <= 0xf4) {
      c.pending = 3;
      if (byte == 0xf0) c.low = 0x90;
      if (byte == 0xf4) c.high = 0x8f;
    } else {
      c.valid = false;
    }
  }
}

bool is_utf8_line(const Utf8Check& c) { return c.valid && c.pending == 0 && c.multi_byte; }

bool is_utf8_line(std::string_view line) {
  Utf8Check check;
  check_utf8(check, line);
  return is_utf8_line(check);
}

std::optional<Encoding> naming_encoding(bool utf8_line, const NameSearch& search) {
  const auto names_in = [&search](Encoding encoding) {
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
