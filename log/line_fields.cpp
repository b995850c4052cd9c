#include "log/line_fields.h"

#include <algorithm>

char parse_field(FieldKind kind, std::string_view line) {
  switch (kind) {
    case FieldKind::own: {
      // "v" and "s" each end the part alone; the library's find_first_of would call memchr
      // once per byte of the line.
      std::size_t end = 0;
      while (end < line.size() && line[end] != 'v' && line[end] != 's') ++end;
      return name_to_code(line.substr(0, end));
    }
    case FieldKind::opponent: {
      const std::size_t vs = line.find("vs");
      return vs == std::string_view::npos ? NO_FIELD : name_to_code(line.substr(vs));
    }
    case FieldKind::result:
      if (line.find(WIN_NAME) != std::string_view::npos) return WIN_CODE;
      if (line.find(LOSS_NAME) != std::string_view::npos) return LOSS_CODE;
      return NO_FIELD;
  }
  return NO_FIELD;
}

LineFields parse_fields(std::string_view line) {
  return {parse_field(FieldKind::own, line), parse_field(FieldKind::opponent, line),
          parse_field(FieldKind::result, line)};
}

namespace {

void search_names(FieldScanner::NameSearch& search, std::string_view text) {
  if (text.empty()) return;
  // A name cut by the boundary lies in the old tail and the first bytes of the new text.
  constexpr std::size_t TAIL = std::tuple_size_v<decltype(search.tail)>;
  std::array<char, 2 * TAIL> seam;
  const std::size_t head = std::min(text.size(), TAIL);
  std::copy_n(search.tail.begin(), search.tail_size, seam.begin());
  std::copy_n(text.begin(), head, seam.begin() + static_cast<std::ptrdiff_t>(search.tail_size));
  const std::string_view joined(seam.data(), search.tail_size + head);
  search.best = lowest_name_index(joined, search.best);
  search.best = lowest_name_index(text, search.best);
  // The new tail: the last bytes of the old tail and the text together.
  const std::string_view last = text.size() >= TAIL
                                    ? text.substr(text.size() - TAIL)
                                    : joined.substr(joined.size() - std::min(joined.size(), TAIL));
  std::copy(last.begin(), last.end(), search.tail.begin());
  search.tail_size = last.size();
}

bool holds_pair(char previous, std::string_view piece, std::string_view pair) {
  return (!piece.empty() && previous == pair[0] && piece[0] == pair[1]) ||
         piece.find(pair) != std::string_view::npos;
}

}  // namespace

void scan_piece(FieldScanner& s, std::string_view piece) {
  if (piece.empty()) return;
  if (!s.own_ended) {
    std::size_t end = 0;
    while (end < piece.size() && piece[end] != 'v' && piece[end] != 's') ++end;
    search_names(s.own, piece.substr(0, end));
    s.own_ended = end < piece.size();
  }
  if (!s.versus) {
    if (s.previous == 'v' && piece[0] == 's') {
      s.versus = true;
      search_names(s.opponent, "v");
      search_names(s.opponent, piece);
    } else if (const std::size_t at = piece.find("vs"); at != std::string_view::npos) {
      s.versus = true;
      search_names(s.opponent, piece.substr(at));
    }
  } else {
    search_names(s.opponent, piece);
  }
  s.win = s.win || holds_pair(s.previous, piece, WIN_NAME);
  s.loss = s.loss || holds_pair(s.previous, piece, LOSS_NAME);
  s.previous = piece.back();
}

LineFields scanned_fields(const FieldScanner& s) {
  const auto code = [](int index) {
    return index < ROSTER_SIZE ? static_cast<char>(FIRST_CHARACTER + index) : NO_NAME;
  };
  return {code(s.own.best), s.versus ? code(s.opponent.best) : NO_FIELD,
          s.win    ? WIN_CODE
          : s.loss ? LOSS_CODE
                   : NO_FIELD};
}
