#include "log/roster.h"

namespace {

// Every name's second byte differs from every other name's.
constexpr std::array<signed char, 256> BY_SECOND_BYTE = [] {
  std::array<signed char, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    signed char& slot = table[static_cast<unsigned char>(ROSTER_NAMES[i][1])];
    if (slot >= 0) throw "two names share a second byte";
    slot = static_cast<signed char>(i);
  }
  return table;
}();

}  // namespace

std::string_view code_to_name(char code) {
  if (code == WIN_CODE) return WIN_NAME;
  if (code == LOSS_CODE) return LOSS_NAME;
  return ROSTER_NAMES[static_cast<std::size_t>(roster_index(code))];
}

int earliest_name(std::string_view text, int limit) {
  // One pass instead of a search per name: at each byte, the next byte picks the only name that
  // could start there.
  for (std::size_t at = 0; at + 1 < text.size() && limit > 0; ++at) {
    const int candidate = BY_SECOND_BYTE[static_cast<unsigned char>(text[at + 1])];
    if (candidate >= 0 && candidate < limit &&
        text.substr(at).starts_with(ROSTER_NAMES[static_cast<std::size_t>(candidate)])) {
      limit = candidate;
    }
  }
  return limit;
}

CharacterCode name_to_code(std::string_view text) {
  const int found = earliest_name(text);
  return found < ROSTER_SIZE ? static_cast<CharacterCode>(FIRST_CHARACTER + found) : ALL_CHARACTERS;
}
