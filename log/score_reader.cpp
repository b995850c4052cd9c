/*
 * Turns the stored log into lines or field codes, one block at a time. refill loads a block up to
 * the first 0x1A, read_piece cuts it at line ends and drops the CR bytes, and read_line and
 * read_line_fields build on those pieces. start_reading must come first, since it sets the file
 * and allocates the block the other calls use. skip_lines and the stored-byte calls move the same
 * begin mark without touching line_so_far, so they belong between lines. parse_fields takes a
 * whole line, scan_piece the pieces of one.
 */
#include "log/score_reader.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "log/text_mode.h"

namespace {

// Returns true even when the block opens with 0x1A and nothing in it is readable: read_piece then
// gives an empty piece without a line end, and its next call finds last_block set.
bool refill(LineReader& r) {
  r.begin = r.end = 0;
  if (r.last_block) return false;
  const std::int64_t n =
      file_read_at(r.file->handle, r.next_offset, {r.block.get(), READ_BLOCK_SIZE});
  if (n <= 0) {
    r.last_block = true;
    return false;
  }
  r.next_offset += n;
  r.end = readable_length({r.block.get(), static_cast<std::size_t>(n)});
  if (r.end < static_cast<std::size_t>(n)) r.last_block = true;
  return true;
}

std::string_view in_text_mode(std::span<char> raw) {
  return {raw.data(), drop_carriage_returns(raw)};
}

}  // namespace

void start_reading(LineReader& reader, const ScoreFile& file) {
  reader.file = &file;
  if (!reader.block) reader.block = std::make_unique_for_overwrite<char[]>(READ_BLOCK_SIZE);
  reader.next_offset = 0;
  reader.begin = reader.end = 0;
  reader.last_block = false;
  reader.line_so_far = 0;
  reader.carry.clear();
}

bool read_piece(LineReader& r, std::string_view& piece, bool& line_ended) {
  if (r.begin == r.end && !refill(r)) {
    // A last line without a line end ends with the data; a tail of nothing but CR bytes reads
    // as nothing at all.
    const bool unfinished_line = r.line_so_far > 0;
    // Cleared so that the next call returns false: "ab" without a line end comes as "ab", then an
    // empty piece with line_ended set, then false.
    r.line_so_far = 0;
    piece = {};
    line_ended = true;
    return unfinished_line;
  }
  char* start = r.block.get() + r.begin;
  const std::size_t available = r.end - r.begin;
  auto* lf = static_cast<char*>(std::memchr(start, LF, available));
  const std::size_t length = lf ? static_cast<std::size_t>(lf - start) + 1 : available;
  // Advances by the stored length, CR bytes included. Dropping them shortens the piece within its
  // own span, so the unread bytes behind it stay in place.
  r.begin += length;
  piece = in_text_mode({start, length});
  line_ended = lf != nullptr;
  r.line_so_far = line_ended ? 0 : r.line_so_far + piece.size();
  return true;
}

bool read_line(LineReader& r, std::string_view& line) {
  r.carry.clear();
  bool line_ended = false;
  for (std::string_view piece; read_piece(r, piece, line_ended);) {
    // A line within one block is handed out as a view into it; a line cut by the block's end is
    // joined in carry.
    if (line_ended && r.carry.empty()) {
      line = piece;
      return true;
    }
    r.carry += piece;
    if (line_ended) {
      line = r.carry;
      return true;
    }
  }
  return false;
}

void skip_lines(LineReader& r, std::int64_t count) {
  // Whole blocks are passed over by counting their line ends; a line is dropped when its line
  // end is, so no line needs to be put together.
  while (count > 0 && (r.begin < r.end || refill(r))) {
    const std::string_view unread(r.block.get() + r.begin, r.end - r.begin);
    const auto ends = static_cast<std::int64_t>(count_line_ends(unread));
    if (ends < count) {
      count -= ends;
      r.begin = r.end;
      continue;
    }
    std::size_t at = 0;
    // The block holds at least count line ends here, so find cannot miss. With "a\nb\nc" unread
    // and a count of 2, at becomes 2, then 4, and "c" is read next.
    for (; count > 0; --count) at = unread.find(LF, at) + 1;
    r.begin += at;
  }
}

int parse_field(FieldKind kind, std::string_view line) {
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

std::string_view unread_stored(LineReader& r) {
  if (r.begin == r.end) refill(r);
  return {r.block.get() + r.begin, r.end - r.begin};
}

// bytes must not exceed what unread_stored returned, or end - begin would wrap around.
void consume_stored(LineReader& r, std::size_t bytes) { r.begin += bytes; }

LineFields parse_fields(std::string_view line) {
  if (line.ends_with(LF)) {
    const LineFields written = parse_written_line(line.substr(0, line.size() - 1));
    // NO_FIELD here means the line is not in the written shape, so the searches below decide.
    if (written.own != NO_FIELD) return written;
  }
  return {static_cast<char>(parse_field(FieldKind::own, line)),
          static_cast<char>(parse_field(FieldKind::opponent, line)),
          static_cast<char>(parse_field(FieldKind::result, line))};
}

namespace {

void search_names(FieldScanner::NameSearch& search, std::string_view text) {
  if (text.empty()) return;
  // A name cut by the boundary lies in the old tail and the first bytes of the new text.
  constexpr std::size_t TAIL = std::tuple_size_v<decltype(search.tail)>;
  // A name cut in two has a byte or more on each side, so at most MAX_NAME_BYTES - 1 on either;
  // twice that holds it whole.
  std::array<char, 2 * TAIL> seam;
  const std::size_t head = std::min(text.size(), TAIL);
  std::copy_n(search.tail.begin(), search.tail_size, seam.begin());
  std::copy_n(text.begin(), head, seam.begin() + static_cast<std::ptrdiff_t>(search.tail_size));
  const std::string_view joined(seam.data(), search.tail_size + head);
  search.best = earliest_name(joined, search.best);
  search.best = earliest_name(text, search.best);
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
      // The "v" went by with the previous piece, so it is supplied here: "a v" followed by "s b"
      // searches "v" and then "s b", as if "vs b" had come whole.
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
  // An index still at ROSTER_SIZE means no name was found in that part, which gives
  // ALL_CHARACTERS; a missing "vs" gives NO_FIELD instead.
  const auto code = [](int index) {
    return index < ROSTER_SIZE ? static_cast<char>(FIRST_CHARACTER + index) : ALL_CHARACTERS;
  };
  return {code(s.own.best), s.versus ? code(s.opponent.best) : static_cast<char>(NO_FIELD),
          s.win    ? WIN_CODE
          : s.loss ? LOSS_CODE
                   : static_cast<char>(NO_FIELD)};
}

bool read_line_fields(LineReader& reader, LineFields& fields) {
  FieldScanner scanner;
  std::string_view piece;
  bool line_ended = false;
  while (read_piece(reader, piece, line_ended)) {
    scan_piece(scanner, piece);
    if (line_ended) {
      fields = scanned_fields(scanner);
      return true;
    }
  }
  return false;
}
