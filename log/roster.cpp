#include "log/roster.h"

std::string_view code_to_name(char code) {
  if (code == WIN_CODE) return WIN_NAME;
  if (code == LOSS_CODE) return LOSS_NAME;
  return roster_name(static_cast<std::size_t>(roster_index(code)), Encoding::shift_jis);
}

namespace {

// One pass instead of a search per name: at each byte, a byte after it picks the only name of
// each encoding that could start there.
int lowest_in(std::string_view text, int limit, Encoding encoding) {
  const bool utf8 = encoding == Encoding::utf8;
  const std::size_t key_at = utf8 ? 2 : 1;
  const auto& by_key = utf8 ? UTF8_NAME_BY_THIRD_BYTE : NAME_BY_SECOND_BYTE;
  for (std::size_t at = 0; at + key_at < text.size() && limit > 0; ++at) {
    const int candidate = by_key[static_cast<unsigned char>(text[at + key_at])];
    if (candidate < 0 || candidate >= limit) continue;
    const TextForms& name = ROSTER[static_cast<std::size_t>(candidate)];
    if (text.substr(at).starts_with(utf8 ? name.utf8 : name.shift_jis)) limit = candidate;
  }
  return limit;
}

}  // namespace

int lowest_name_index(std::string_view text, int limit) {
  return lowest_in(text, lowest_in(text, limit, Encoding::shift_jis), Encoding::utf8);
}

std::optional<Encoding> naming_encoding(std::string_view text) {
  if (lowest_in(text, ROSTER_SIZE, Encoding::shift_jis) < ROSTER_SIZE) return Encoding::shift_jis;
  if (lowest_in(text, ROSTER_SIZE, Encoding::utf8) < ROSTER_SIZE) return Encoding::utf8;
  return std::nullopt;
}

CharacterCode name_to_code(std::string_view text) {
  const int found = lowest_name_index(text);
  return found < ROSTER_SIZE ? static_cast<CharacterCode>(FIRST_CHARACTER + found) : NO_NAME;
}
