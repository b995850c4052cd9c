#include "log/roster.h"

#include <algorithm>

// One pass instead of a search per name: at each byte, a byte after it picks the only name of
// the encoding that could start there.
int lowest_name_index(std::string_view text, Encoding encoding, int limit) {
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

int lowest_name_index(std::string_view text, int limit) {
  return lowest_name_index(text, Encoding::utf8,
                           lowest_name_index(text, Encoding::shift_jis, limit));
}

void search_names(NameSearch& search, std::string_view text, bool utf8_only) {
  if (text.empty()) return;
  // A name cut by the boundary lies in the bytes carried and the first bytes of the new text.
  constexpr std::size_t CARRIED = std::tuple_size_v<decltype(search.carried)>;
  std::array<char, 2 * CARRIED> seam;
  const std::size_t head = std::min(text.size(), CARRIED);
  std::copy_n(search.carried.begin(), search.carried_size, seam.begin());
  std::copy_n(text.begin(), head, seam.begin() + static_cast<std::ptrdiff_t>(search.carried_size));
  const std::string_view joined(seam.data(), search.carried_size + head);
  for (const Encoding encoding : {Encoding::shift_jis, Encoding::utf8}) {
    if (utf8_only && encoding == Encoding::shift_jis) continue;
    int& lowest = search.lowest[static_cast<std::size_t>(encoding)];
    lowest = lowest_name_index(joined, encoding, lowest);
    lowest = lowest_name_index(text, encoding, lowest);
  }
  // The bytes carried on: the last ones of those carried and the text together.
  const std::string_view last =
      text.size() >= CARRIED ? text.substr(text.size() - CARRIED)
                             : joined.substr(joined.size() - std::min(joined.size(), CARRIED));
  std::copy(last.begin(), last.end(), search.carried.begin());
  search.carried_size = last.size();
}
