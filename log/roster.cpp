#include "log/roster.h"

std::string_view code_to_name(char code) {
  if (code == WIN_CODE) return WIN_NAME;
  if (code == LOSS_CODE) return LOSS_NAME;
  return ROSTER_NAMES[static_cast<std::size_t>(roster_index(code))];
}

int lowest_name_index(std::string_view text, int limit) {
  // One pass instead of a search per name: at each byte, the next byte picks the only name that
  // could start there.
  for (std::size_t at = 0; at + 1 < text.size() && limit > 0; ++at) {
    const int candidate = NAME_BY_SECOND_BYTE[static_cast<unsigned char>(text[at + 1])];
    if (candidate >= 0 && candidate < limit &&
        text.substr(at).starts_with(ROSTER_NAMES[static_cast<std::size_t>(candidate)])) {
      limit = candidate;
    }
  }
  return limit;
}

CharacterCode name_to_code(std::string_view text) {
  const int found = lowest_name_index(text);
  return found < ROSTER_SIZE ? static_cast<CharacterCode>(FIRST_CHARACTER + found) : NO_NAME;
}
