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
    case FieldKind::result: {
      const auto holds = [line](const TextForms& text) {
        return line.find(text.shift_jis) != std::string_view::npos ||
               line.find(text.utf8) != std::string_view::npos;
      };
      if (holds(WIN)) return WIN_CODE;
      if (holds(LOSS)) return LOSS_CODE;
      return NO_FIELD;
    }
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
  // A name cut by the boundary lies in the bytes carried and the first bytes of the new text.
  constexpr std::size_t CARRIED = std::tuple_size_v<decltype(search.carried)>;
  std::array<char, 2 * CARRIED> seam;
  const std::size_t head = std::min(text.size(), CARRIED);
  std::copy_n(search.carried.begin(), search.carried_size, seam.begin());
  std::copy_n(text.begin(), head, seam.begin() + static_cast<std::ptrdiff_t>(search.carried_size));
  const std::string_view joined(seam.data(), search.carried_size + head);
  search.best = lowest_name_index(joined, search.best);
  search.best = lowest_name_index(text, search.best);
  // The bytes carried on: the last ones of those carried and the text together.
  const std::string_view last = text.size() >= CARRIED
                                    ? text.substr(text.size() - CARRIED)
                                    : joined.substr(joined.size() - std::min(joined.size(), CARRIED));
  std::copy(last.begin(), last.end(), search.carried.begin());
  search.carried_size = last.size();
}

// Whether `pattern` occurs in the text so far: in the piece, or cut by its boundary, where it
// begins in the recent bytes.
bool holds(const FieldScanner& s, std::string_view piece, std::string_view pattern) {
  if (piece.find(pattern) != std::string_view::npos) return true;
  std::array<char, 8> seam{};
  const std::size_t head = std::min(piece.size(), pattern.size() - 1);
  std::copy_n(s.recent.begin(), s.recent_size, seam.begin());
  std::copy_n(piece.begin(), head, seam.begin() + static_cast<std::ptrdiff_t>(s.recent_size));
  return std::string_view(seam.data(), s.recent_size + head).find(pattern) !=
         std::string_view::npos;
}

bool holds(const FieldScanner& s, std::string_view piece, const TextForms& text) {
  return holds(s, piece, text.shift_jis) || holds(s, piece, text.utf8);
}

void remember_recent(FieldScanner& s, std::string_view piece) {
  constexpr std::size_t KEEP = std::tuple_size_v<decltype(s.recent)>;
  std::array<char, 2 * KEEP> joined{};
  std::copy_n(s.recent.begin(), s.recent_size, joined.begin());
  const std::string_view last = piece.substr(piece.size() - std::min(piece.size(), KEEP));
  std::copy(last.begin(), last.end(), joined.begin() + static_cast<std::ptrdiff_t>(s.recent_size));
  const std::size_t size = s.recent_size + last.size();
  s.recent_size = std::min(size, KEEP);
  std::copy_n(joined.begin() + static_cast<std::ptrdiff_t>(size - s.recent_size), s.recent_size,
              s.recent.begin());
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
  const bool after_v = s.recent_size > 0 && s.recent[s.recent_size - 1] == 'v';
  if (!s.versus) {
    if (after_v && piece[0] == 's') {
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
  s.win = s.win || holds(s, piece, WIN);
  s.loss = s.loss || holds(s, piece, LOSS);
  remember_recent(s, piece);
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
