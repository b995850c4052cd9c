// The lines are searched from the end back, a block at a time. A line that lies whole in the
// block in hand is looked at there; a longer one is found from its start and read forward in
// pieces, since its encoding is a property of the whole line (a piece cut inside a character is
// never valid UTF-8, and would be taken for Shift_JIS).
#include "log/log_encoding.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "log/line_encoding.h"
#include "log/text_mode.h"

namespace {

bool read_exactly(FileHandle file, std::int64_t offset, std::span<char> into) {
  return file_read_at(file, offset, into) == static_cast<std::int64_t>(into.size());
}

// Where the line that goes on before `before` starts: just behind the last line end ahead of
// `before`, or at 0. None on a read error.
std::optional<std::int64_t> line_start_before(FileHandle file, std::int64_t before,
                                              std::span<char> block) {
  while (before > 0) {
    const std::int64_t start =
        std::max<std::int64_t>(0, before - static_cast<std::int64_t>(block.size()));
    const auto size = static_cast<std::size_t>(before - start);
    if (!read_exactly(file, start, block.first(size))) return std::nullopt;
    const std::size_t lf = std::string_view(block.data(), size).rfind(LF);
    if (lf != std::string_view::npos) return start + static_cast<std::int64_t>(lf) + 1;
    before = start;
  }
  return 0;
}

// The naming encoding of the line at [from, to), read forward in pieces; the outer none is a
// read error.
std::optional<std::optional<Encoding>> naming_encoding_between(FileHandle file, std::int64_t from,
                                                               std::int64_t to,
                                                               std::span<char> block) {
  Utf8Check check;
  NameSearch search;
  for (std::int64_t at = from; at < to;) {
    const auto size = static_cast<std::size_t>(
        std::min<std::int64_t>(to - at, static_cast<std::int64_t>(block.size())));
    if (!read_exactly(file, at, block.first(size))) return std::nullopt;
    const std::string_view piece(block.data(), size);
    check_utf8(check, piece);
    search_names(search, piece);
    at += static_cast<std::int64_t>(size);
  }
  return naming_encoding(is_utf8_line(check), search);
}

}  // namespace

std::optional<ByteOrderMark> byte_order_mark(FileHandle file) {
  char start[3] = {};
  const std::int64_t n = file_read_at(file, 0, start);
  if (n < 0) return std::nullopt;
  const std::string_view bytes(start, static_cast<std::size_t>(n));
  if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff")) return ByteOrderMark::utf16;
  if (bytes == UTF8_BOM) return ByteOrderMark::utf8;
  return ByteOrderMark::none;
}

std::optional<Encoding> new_line_encoding(FileHandle file, ByteOrderMark mark,
                                          std::int64_t readable_end) {
  if (mark == ByteOrderMark::utf16) return std::nullopt;
  if (mark == ByteOrderMark::utf8) return Encoding::utf8;
  std::unique_ptr<char[]> storage;
  const std::span<char> block(page_aligned_buffer(storage, READ_BLOCK_SIZE), READ_BLOCK_SIZE);
  for (std::int64_t end = readable_end; end > 0;) {
    const std::int64_t start = std::max<std::int64_t>(0, end - std::int64_t{READ_BLOCK_SIZE});
    if (!read_exactly(file, start, block.first(static_cast<std::size_t>(end - start)))) {
      return std::nullopt;
    }
    std::string_view text(block.data(), static_cast<std::size_t>(end - start));
    // The lines that lie whole in the block, from the last one back; a line's own line end is
    // its last byte.
    for (;;) {
      const std::size_t lf = text.substr(0, text.size() - 1).rfind(LF);
      if (lf == std::string_view::npos && start > 0) break;
      const std::size_t line_start = lf == std::string_view::npos ? 0 : lf + 1;
      if (const std::optional<Encoding> found = naming_encoding(text.substr(line_start))) {
        return found;
      }
      text = text.substr(0, line_start);
      if (text.empty()) break;
    }
    end = start + static_cast<std::int64_t>(text.size());
    if (text.empty()) continue;
    // What is left of the block is the end of a line that began in an earlier block.
    const std::optional<std::int64_t> line_start = line_start_before(file, start, block);
    if (!line_start) return std::nullopt;
    const std::optional<std::optional<Encoding>> found =
        naming_encoding_between(file, *line_start, end, block);
    if (!found) return std::nullopt;
    if (*found) return *found;
    end = *line_start;
  }
  return Encoding::shift_jis;
}
