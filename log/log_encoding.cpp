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

// Where the line that goes on before `before` starts: just behind the last line end ahead of
// `before`, or at 0.
LogResult<std::int64_t> line_start_before(FileHandle file, std::int64_t before,
                                          std::span<char> block) {
  while (before > 0) {
    const std::int64_t start =
        std::max<std::int64_t>(0, before - static_cast<std::int64_t>(block.size()));
    const auto size = static_cast<std::size_t>(before - start);
    if (const LogStatus read = file_read_exactly(file, start, block.first(size)); !read)
      return {0, read};
    const std::size_t lf = std::string_view(block.data(), size).rfind(LF);
    if (lf != std::string_view::npos) return {start + static_cast<std::int64_t>(lf) + 1, LOG_OK};
    before = start;
  }
  return {0, LOG_OK};
}

// The naming encoding of the line at [from, to), read forward in pieces.
LogResult<std::optional<Encoding>> naming_encoding_between(FileHandle file, std::int64_t from,
                                                           std::int64_t to, std::span<char> block) {
  Utf8Check check;
  NameSearch search;
  for (std::int64_t at = from; at < to;) {
    const auto size = static_cast<std::size_t>(
        std::min<std::int64_t>(to - at, static_cast<std::int64_t>(block.size())));
    if (const LogStatus read = file_read_exactly(file, at, block.first(size)); !read)
      return {{}, read};
    const std::string_view piece(block.data(), size);
    check_utf8(check, piece);
    search_names(search, piece);
    at += static_cast<std::int64_t>(size);
  }
  return {naming_encoding(is_utf8_line(check), search), LOG_OK};
}

}  // namespace

LogResult<ByteOrderMark> byte_order_mark(FileHandle file) {
  char start[3] = {};
  const LogResult<std::int64_t> read = file_read_at(file, 0, start);
  if (!read) return {ByteOrderMark::none, read.status};
  const std::string_view bytes(start, static_cast<std::size_t>(*read));
  if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff"))
    return {ByteOrderMark::utf16, LOG_OK};
  if (bytes == UTF8_BOM) return {ByteOrderMark::utf8, LOG_OK};
  return {ByteOrderMark::none, LOG_OK};
}

LogResult<Encoding> new_line_encoding(FileHandle file, ByteOrderMark mark,
                                      std::int64_t readable_end) {
  if (mark == ByteOrderMark::utf16) return {Encoding::shift_jis, {LogFailure::refused, 0}};
  if (mark == ByteOrderMark::utf8) return {Encoding::utf8, LOG_OK};
  std::unique_ptr<char[]> storage;
  const std::span<char> block(page_aligned_buffer(storage, READ_BLOCK_SIZE), READ_BLOCK_SIZE);
  for (std::int64_t end = readable_end; end > 0;) {
    const std::int64_t start = std::max<std::int64_t>(0, end - std::int64_t{READ_BLOCK_SIZE});
    if (const LogStatus read =
            file_read_exactly(file, start, block.first(static_cast<std::size_t>(end - start)));
        !read) {
      return {Encoding::shift_jis, read};
    }
    std::string_view text(block.data(), static_cast<std::size_t>(end - start));
    // The lines that lie whole in the block, from the last one back; a line's own line end is
    // its last byte.
    for (;;) {
      const std::size_t lf = text.substr(0, text.size() - 1).rfind(LF);
      if (lf == std::string_view::npos && start > 0) break;
      const std::size_t line_start = lf == std::string_view::npos ? 0 : lf + 1;
      if (const std::optional<Encoding> found = naming_encoding(text.substr(line_start))) {
        return {*found, LOG_OK};
      }
      text = text.substr(0, line_start);
      if (text.empty()) break;
    }
    end = start + static_cast<std::int64_t>(text.size());
    if (text.empty()) continue;
    // What is left of the block is the end of a line that began in an earlier block.
    const LogResult<std::int64_t> line_start = line_start_before(file, start, block);
    if (!line_start) return {Encoding::shift_jis, line_start.status};
    const LogResult<std::optional<Encoding>> found =
        naming_encoding_between(file, *line_start, end, block);
    if (!found) return {Encoding::shift_jis, found.status};
    if (*found) return {**found, LOG_OK};
    end = *line_start;
  }
  return {Encoding::shift_jis, LOG_OK};
}
