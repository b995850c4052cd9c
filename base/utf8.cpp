#include "base/utf8.h"

#include <cstring>

// The state is kept in locals while the piece is read: stores through `c` could alias the
// piece's bytes, and a line read in the slow path would reload it at every byte.
void check_utf8(Utf8Check& c, std::string_view piece) {
  if (!c.valid) return;
  unsigned pending = c.pending;
  unsigned low = c.low;
  unsigned high = c.high;
  bool multi_byte = c.multi_byte;
  bool valid = true;
  for (std::size_t at = 0; at < piece.size(); ++at) {
    // Runs of ASCII, the spaces of the padding above all, eight bytes at a time.
    while (pending == 0 && at + 8 <= piece.size()) {
      std::uint64_t eight;
      std::memcpy(&eight, piece.data() + at, sizeof eight);
      if ((eight & 0x8080808080808080u) != 0) break;
      at += 8;
    }
    if (at == piece.size()) break;
    const auto byte = static_cast<unsigned char>(piece[at]);
    if (pending > 0) {
      if (byte < low || byte > high) {
        valid = false;
        break;
      }
      --pending;
      low = 0x80;
      high = 0xbf;
      continue;
    }
    if (byte < 0x80) continue;
    multi_byte = true;
    // The lead byte says how many continuation bytes follow and, for a few leads, narrows the
    // first of them, which rules out overlong forms, surrogates and code points past U+10FFFF.
    if (byte >= 0xc2 && byte <= 0xdf) {
      pending = 1;
    } else if (byte >= 0xe0 && byte <= 0xef) {
      pending = 2;
      if (byte == 0xe0) low = 0xa0;
      if (byte == 0xed) high = 0x9f;
    } else if (byte >= 0xf0 && byte <= 0xf4) {
      pending = 3;
      if (byte == 0xf0) low = 0x90;
      if (byte == 0xf4) high = 0x8f;
    } else {
      valid = false;
      break;
    }
  }
  c = {static_cast<std::uint8_t>(pending), static_cast<std::uint8_t>(low),
       static_cast<std::uint8_t>(high), valid, multi_byte};
}

bool is_utf8_line(const Utf8Check& c) { return c.valid && c.pending == 0 && c.multi_byte; }

bool is_utf8_line(std::string_view line) {
  Utf8Check check;
  check_utf8(check, line);
  return is_utf8_line(check);
}

bool is_valid_utf8(std::string_view text) {
  Utf8Check check;
  check_utf8(check, text);
  return check.valid && check.pending == 0;
}

WrittenTextFault written_text_fault(std::string_view text, std::size_t most, bool line_ends) {
  if (!is_valid_utf8(text)) return WrittenTextFault::not_utf8;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte & 0xc0) != 0x80) ++characters;
    const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    const auto third = at + 2 < text.size() ? static_cast<unsigned char>(text[at + 2]) : 0;
    // U+0080 to U+009F are C2 80 to C2 9F; U+2028 and U+2029, which some readers end a line
    // at, are E2 80 A8 and E2 80 A9.
    if ((byte < 0x20 && !(byte == '\n' && line_ends)) || byte == 0x7f ||
        (byte == 0xc2 && next >= 0x80 && next <= 0x9f) ||
        (byte == 0xe2 && next == 0x80 && (third == 0xa8 || third == 0xa9))) {
      return WrittenTextFault::control;
    }
  }
  return characters > most ? WrittenTextFault::too_long : WrittenTextFault::none;
}
