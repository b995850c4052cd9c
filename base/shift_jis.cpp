#include "base/shift_jis.h"

namespace {

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xc0 | code_point >> 6);
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else {
    // The table holds no character beyond the Basic Multilingual Plane.
    out += static_cast<char>(0xe0 | code_point >> 12);
    out += static_cast<char>(0x80 | (code_point >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  }
}

}  // namespace

std::string utf8_from_shift_jis(std::string_view shift_jis) {
  std::string out;
  out.reserve(shift_jis.size() * 3 / 2);
  for (std::size_t at = 0; at < shift_jis.size(); ++at) {
    const auto byte = static_cast<unsigned char>(shift_jis[at]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else if (is_shift_jis_lead(byte) && at + 1 < shift_jis.size() &&
               is_shift_jis_trail(static_cast<unsigned char>(shift_jis[at + 1]))) {
      ++at;
      append_utf8(out, character_of_shift_jis(static_cast<std::uint16_t>(
                           byte << 8 | static_cast<unsigned char>(shift_jis[at]))));
    } else {
      // A lone lead byte leaves the byte after it to be read on its own, so a line end that
      // follows still ends the line.
      append_utf8(out, U'\uFFFD');
    }
  }
  return out;
}
