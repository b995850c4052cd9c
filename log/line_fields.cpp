/*
 * Finds a log line's own character, opponent and outcome along two routes. parse_fields takes the
 * whole line and runs a plain byte search for each field. scan_piece takes the same line in
 * consecutive pieces and gathers its findings in a FieldScanner, which scanned_fields turns into
 * the three fields once the last piece is in. Nothing here resets a scanner, so each line needs a
 * fresh one.
 */
#include "log/line_fields.h"

#include <algorithm>

namespace {

// Where a part holds several names, the lowest roster index wins, not the first in the text:
// indices 8 and then 0 give 0.
template <CharacterCode C>
C code_in(std::string_view text, bool utf8_line) {
  return code_of_index<C>(utf8_line ? lowest_name_index(text, Encoding::utf8)
                                    : lowest_name_index(text));
}

bool holds(std::string_view line, const TextForms& text, bool utf8_line) {
  return (!utf8_line && line.find(text.shift_jis) != std::string_view::npos) ||
         line.find(text.utf8) != std::string_view::npos;
}

}  // namespace

template <>
Own parse_field<FieldKind::own>(std::string_view line) {
  // "v" and "s" each end the part alone; the library's find_first_of would call memchr once per
  // byte of the line.
  std::size_t end = 0;
  while (end < line.size() && line[end] != 'v' && line[end] != 's') ++end;
  // The encoding is judged on the whole line, since bytes behind the own part can decide it.
  return code_in<Own>(line.substr(0, end), is_utf8_line(line));
}

template <>
Opponent parse_field<FieldKind::opponent>(std::string_view line) {
  const std::size_t vs = line.find("vs");
  return vs == std::string_view::npos ? Opponent::none
                                      : code_in<Opponent>(line.substr(vs), is_utf8_line(line));
}

template <>
Outcome parse_field<FieldKind::result>(std::string_view line) {
  const bool utf8_line = is_utf8_line(line);
  if (holds(line, WIN, utf8_line)) return Outcome::win;
  if (holds(line, LOSS, utf8_line)) return Outcome::loss;
  return Outcome::none;
}

LineFields parse_fields(std::string_view line) {
  return {parse_field<FieldKind::own>(line), parse_field<FieldKind::opponent>(line),
          parse_field<FieldKind::result>(line)};
}

namespace {

// Whether `pattern` occurs in the text so far: in the piece, or cut by its boundary, where it
// begins in the recent bytes.
bool holds(const FieldScanner& s, std::string_view piece, std::string_view pattern) {
  if (piece.find(pattern) != std::string_view::npos) return true;
  std::array<char, 8> seam{};
  // A match across the boundary takes at least one recent byte, so at most size - 1 bytes of the
  // piece matter: 2 + 2 for a three-byte form. A pattern longer than three bytes would need a
  // larger `recent`.
  const std::size_t head = std::min(piece.size(), pattern.size() - 1);
  std::copy_n(s.recent.begin(), s.recent_size, seam.begin());
  std::copy_n(piece.begin(), head, seam.begin() + static_cast<std::ptrdiff_t>(s.recent_size));
  return std::string_view(seam.data(), s.recent_size + head).find(pattern) !=
         std::string_view::npos;
}

// Joining old and new bytes first makes pieces shorter than KEEP work: "ab" followed by the piece
// "c" leaves "bc".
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

void scan_piece(FieldScanner& s, std::string_view piece, bool ends_line) {
  // An empty piece changes nothing, even as the last one, and piece[0] below needs a byte to read.
  if (piece.empty()) return;
  check_utf8(s.utf8, piece);
  // Before the last piece the encoding is still open, so both forms are searched and
  // scanned_fields drops what does not count.
  const bool utf8_only = ends_line && is_utf8_line(s.utf8);
  if (!s.own_ended) {
    std::size_t end = 0;
    while (end < piece.size() && piece[end] != 'v' && piece[end] != 's') ++end;
    search_names(s.own, piece.substr(0, end), utf8_only);
    s.own_ended = end < piece.size();
  }
  const bool after_v = s.recent_size > 0 && s.recent[s.recent_size - 1] == 'v';
  if (!s.versus) {
    // A "vs" cut in two, as in "a v" and "s b". The "v" is fed first so that the opponent part
    // starts where parse_field starts it.
    if (after_v && piece[0] == 's') {
      s.versus = true;
      search_names(s.opponent, "v", utf8_only);
      search_names(s.opponent, piece, utf8_only);
    } else if (const std::size_t at = piece.find("vs"); at != std::string_view::npos) {
      s.versus = true;
      search_names(s.opponent, piece.substr(at), utf8_only);
    }
  } else {
    search_names(s.opponent, piece, utf8_only);
  }
  for (const Encoding encoding : {Encoding::shift_jis, Encoding::utf8}) {
    if (utf8_only && encoding == Encoding::shift_jis) continue;
    const auto e = static_cast<std::size_t>(encoding);
    const bool utf8 = encoding == Encoding::utf8;
    s.win[e] = s.win[e] || holds(s, piece, utf8 ? WIN.utf8 : WIN.shift_jis);
    s.loss[e] = s.loss[e] || holds(s, piece, utf8 ? LOSS.utf8 : LOSS.shift_jis);
  }
  // Comes last because after_v and holds need the bytes before this piece.
  remember_recent(s, piece);
}

LineFields scanned_fields(const FieldScanner& s) {
  const bool utf8_line = is_utf8_line(s.utf8);
  const auto index = [utf8_line](const NameSearch& search) {
    const std::array<int, 2>& lowest = search.lowest;
    const std::size_t utf8 = static_cast<std::size_t>(Encoding::utf8);
    return utf8_line ? lowest[utf8] : std::min(lowest[0], lowest[1]);
  };
  // Earlier pieces may have set the Shift_JIS flag before the line proved to be UTF-8; it is
  // ignored then.
  const auto found = [utf8_line](const std::array<bool, 2>& in) {
    return in[static_cast<std::size_t>(Encoding::utf8)] ||
           (!utf8_line && in[static_cast<std::size_t>(Encoding::shift_jis)]);
  };
  return {code_of_index<Own>(index(s.own)),
          s.versus ? code_of_index<Opponent>(index(s.opponent)) : Opponent::none,
          found(s.win)    ? Outcome::win
          : found(s.loss) ? Outcome::loss
                          : Outcome::none};
}
