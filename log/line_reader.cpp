// How reading works. The log is read in blocks of READ_BLOCK_SIZE by positioned reads into one
// buffer. A 0x1A byte ends the readable data, as in the old text mode; CR bytes vanish. The
// block is searched for it only once something other than the positional path is to read it.
//
// Each line's fields come one of two ways. A line in exactly the shape format_score_line writes,
// lying whole in the block with its CR LF (or a bare LF, as an editor or a checkout that converts
// line ends leaves it), is taken apart by position (read_written_lines, log/score_line.h). Any
// other line (edited by hand, cut by the end of the block, longer than a block) is read piece by
// piece in text mode and its fields found by FieldScanner, which gives what parse_field gives on
// the whole line. Both ways agree on a written line; the tests hold them to that.
//
// The latest-N window is found in one pass: counting the line ends of the whole log remembers
// each block's count (log/log_scan.h), and reading starts at the block where the window does,
// passing over the lines before it in that block alone. A range by line numbers is found the
// same way: its end becomes where the reader stops, and the latest N are counted back from there.
//
// A large log can be read in parts at once: the parts are split just behind a line end, each
// read as a log of its own, so each line is read whole by one part in text mode. Only a 0x1A
// reaches across parts: it ends the readable data, so the parts after the one that meets it hold
// nothing readable. Reading in order on several threads (log/read_in_order.cpp) builds on the
// same reader.
#include "log/line_reader.h"

#include <algorithm>
#include <cstring>

#include "log/line_reader_state.h"
#include "log/score_line.h"
#include "log/text_mode.h"

// ---- Blocks and pieces in text mode

bool read_next_block(ReaderState& r) {
  r.begin = r.end = 0;
  if (r.last_block || r.next_offset >= r.stop_offset) {
    r.last_block = true;
    return false;
  }
  const std::size_t want =
      std::min<std::size_t>(r.block_size, static_cast<std::size_t>(r.stop_offset - r.next_offset));
  const LogResult<std::int64_t> read = file_read_at(r.file->handle, r.next_offset, {r.block, want});
  const std::int64_t n = read.value;
  if (n <= 0) {
    r.status = read.status;
    r.last_block = true;
    return false;
  }
  if (r.hashed) {
    hash_file_bytes(*r.hashed, r.next_offset, {r.block, static_cast<std::size_t>(n)});
  }
  r.block_offset = r.next_offset;
  r.next_offset += n;
  r.end = static_cast<std::size_t>(n);
  r.searched = false;
  return true;
}

namespace {

// Cuts the unread bytes of the block back to those before a 0x1A. Put off until something but
// the positional path reads them: a written line holds no 0x1A, so the lines it takes need no
// search, and a block of nothing but written lines is never searched at all.
void limit_to_readable(ReaderState& r) {
  if (r.searched) return;
  r.searched = true;
  const std::size_t readable = r.begin + readable_length({r.block + r.begin, r.end - r.begin});
  if (readable < r.end) {
    r.end = readable;
    r.last_block = r.hidden_rest = true;
  }
}

// The next piece of the current line as text mode reads it, up to the end of the line or of the
// block; `line_ended` tells which. A line's last piece ends in "\n", except for a last line
// without one, whose final piece is empty. False at the end of the readable data.
bool read_piece(ReaderState& r, std::string_view& piece, bool& line_ended) {
  if (r.begin == r.end && !read_next_block(r)) {
    // A last line without a line end ends with the data; an end of nothing but CR bytes reads
    // as nothing at all.
    const bool unfinished_line = r.line_so_far > 0 && !r.failed();
    r.line_so_far = 0;
    r.line_unfinished = unfinished_line;
    piece = {};
    line_ended = true;
    return unfinished_line;
  }
  limit_to_readable(r);
  char* start = r.block + r.begin;
  const std::size_t available = r.end - r.begin;
  auto* lf = static_cast<char*>(std::memchr(start, LF, available));
  const std::size_t length = lf ? static_cast<std::size_t>(lf - start) + 1 : available;
  r.begin += length;
  piece = {start, drop_carriage_returns({start, length})};
  line_ended = lf != nullptr;
  // Within the block in hand: a 0x1A may have cut its end short of where the next one starts.
  if (line_ended) r.lines_end = r.block_offset + static_cast<std::int64_t>(r.begin);
  r.line_so_far = line_ended ? 0 : r.line_so_far + piece.size();
  return true;
}

// The fields of the next line, searched piece by piece: a line of any length costs no more
// memory than a block. False at the end of the readable data.
bool read_line_fields(ReaderState& reader, LineFields& fields) {
  reader.line_unfinished = false;
  FieldScanner scanner;
  std::string_view piece;
  bool line_ended = false;
  while (read_piece(reader, piece, line_ended)) {
    scan_piece(scanner, piece, line_ended);
    if (line_ended) {
      fields = scanned_fields(scanner);
      return true;
    }
  }
  return false;
}

// Passes over `count` lines. Whole blocks are passed over by counting their line ends; a line is
// dropped when its line end is, so no line needs to be put together.
void skip_lines(ReaderState& r, std::int64_t count) {
  while (count > 0 && (r.begin < r.end || read_next_block(r))) {
    limit_to_readable(r);
    const std::string_view unread(r.block + r.begin, r.end - r.begin);
    const auto ends = static_cast<std::int64_t>(count_line_ends(unread));
    if (ends < count) {
      count -= ends;
      r.begin = r.end;
      continue;
    }
    std::size_t at = 0;
    for (; count > 0; --count) at = unread.find(LF, at) + 1;
    r.begin += at;
  }
}

// Moves `r`, with no block in hand, just behind the `lines`-th line end of the log (the start
// of line lines + 1): to the block that holds that line end, as the scan counted them, then
// over the lines before it in that block alone. Where the log holds fewer line ends, to its
// end with nothing left to read.
void go_past_line_ends(ReaderState& r, const LogScan& scan, std::int64_t lines) {
  if (lines <= 0) return;
  if (lines > scan.line_ends) {
    r.last_block = true;
    return;
  }
  std::int64_t before = 0;
  std::size_t block = 0;
  while (before + scan.block_line_ends[block] < lines) before += scan.block_line_ends[block++];
  r.next_offset = r.block_offset = static_cast<std::int64_t>(block * READ_BLOCK_SIZE);
  skip_lines(r, lines - before);
}

}  // namespace

std::int64_t reading_at(const ReaderState& r) {
  return r.begin < r.end ? r.block_offset + static_cast<std::int64_t>(r.begin) : r.next_offset;
}

LogStatus start_reading(ReaderState& r, const ScoreFile& file, LogWindow window) {
  start_reading_range(r, file, 0, INT64_MAX, 1);
  if (!(window.latest || window.ranged()) || !file.present) return reading_status(r);
  LogScan scan;
  if (const LogStatus scanned = scan_log(file, scan, true); !scanned) {
    r.status = scanned;
    r.last_block = true;
    return scanned;
  }
  // The range ends behind the line end of line `to`; a last line without one lies within any
  // range that reaches past the line ends.
  std::int64_t stop = INT64_MAX;
  std::int64_t counted_back_from = scan.line_ends;
  if (window.to && *window.to <= scan.line_ends) {
    go_past_line_ends(r, scan, *window.to);
    if (r.failed()) return reading_status(r);
    stop = reading_at(r);
    counted_back_from = *window.to;
    start_reading_range(r, file, 0, stop, 1);
  }
  std::int64_t skip = window.from ? *window.from - 1 : 0;
  // A count beyond the range keeps the whole range, however large the count.
  if (window.latest) skip = std::max(skip, counted_back_from - *window.latest);
  go_past_line_ends(r, scan, skip);
  r.stop_offset = stop;
  // The block in hand may reach past the range, or the range end before the start.
  if (r.block_offset + static_cast<std::int64_t>(r.end) > stop) {
    r.end = std::max(r.begin,
                     static_cast<std::size_t>(std::max<std::int64_t>(stop - r.block_offset, 0)));
    r.last_block = true;
  }
  r.next_line = 1 + std::max<std::int64_t>(skip, 0);
  return reading_status(r);
}

bool read_batch(ReaderState& r, LineBatch& batch) {
  std::size_t count = 0;
  while (count < BATCH_LINES) {
    if (r.begin < r.end) {
      const WrittenLines written = read_written_lines({r.block + r.begin, r.end - r.begin},
                                                      std::span(r.fields).subspan(count));
      r.begin += written.bytes;
      count += written.lines;
      if (written.lines > 0) r.lines_end = r.block_offset + static_cast<std::int64_t>(r.begin);
      if (count == BATCH_LINES) break;
    }
    if (!read_line_fields(r, r.fields[count])) break;
    if (r.hold_unfinished && r.line_unfinished) {
      r.unfinished = r.fields[count];
      break;
    }
    ++count;
  }
  if (r.failed() || count == 0) return false;
  batch = {r.next_line, std::span(r.fields).first(count)};
  r.next_line += static_cast<std::int64_t>(count);
  return true;
}

LogStatus reading_status(const ReaderState& reader) { return reader.status; }

void start_reading_range(ReaderState& r, const ScoreFile& file, std::int64_t offset,
                         std::int64_t stop, std::int64_t next_line) {
  r.file = &file;
  if (!r.storage) r.block = page_aligned_buffer(r.storage, READ_BLOCK_SIZE);
  r.next_offset = r.block_offset = offset;
  r.stop_offset = stop;
  r.begin = r.end = 0;
  r.last_block = !file.present;
  r.hidden_rest = false;
  r.searched = true;
  r.status = LOG_OK;
  r.line_so_far = 0;
  r.next_line = next_line;
  r.hold_unfinished = r.line_unfinished = false;
  r.unfinished.reset();
  r.lines_end = offset;
  r.hashed = nullptr;
}

void start_following_range(ReaderState& r, const ScoreFile& file, std::int64_t offset,
                           std::int64_t stop, std::int64_t first_line, ContentHash& hashed) {
  start_reading_range(r, file, offset, stop, first_line);
  r.hold_unfinished = true;
  r.hashed = &hashed;
}

LineReader::LineReader() : state_(std::make_unique<ReaderState>()) {}
LineReader::~LineReader() = default;
LineReader::LineReader(LineReader&&) noexcept = default;
LineReader& LineReader::operator=(LineReader&&) noexcept = default;

ReaderState& state_of(LineReader& reader) { return *reader.state_; }
const ReaderState& state_of(const LineReader& reader) { return *reader.state_; }

LogStatus start_reading(LineReader& reader, const ScoreFile& file, LogWindow window) {
  return start_reading(state_of(reader), file, window);
}

bool read_batch(LineReader& reader, LineBatch& batch) {
  return read_batch(state_of(reader), batch);
}

LogStatus reading_status(const LineReader& reader) { return reading_status(state_of(reader)); }

namespace {

struct Parts {
  std::unique_ptr<ReaderState[]> readers;
  const PartsConsumer* consumer;
};

void read_part(Parts& parts, std::size_t part) {
  ReaderState& reader = parts.readers[part];
  for (LineBatch batch; read_batch(reader, batch);) parts.consumer->take(part, batch);
}

// Reads on from where parts.readers[0] was started, in parts from there.
// Where each of `count` parts of [from, size) starts, the first at `from`: just behind the first
// line end at or past its nominal start, kept where it lies behind the part before and before
// `size`. Gives how many parts were kept.
std::size_t cut_into_parts(const ScoreFile& file, std::int64_t from, std::int64_t size,
                           std::size_t count, char* block,
                           std::array<std::int64_t, MOST_PARTS + 1>& starts) {
  starts[0] = from;
  std::size_t kept = 1;
  for (std::size_t i = 1; i < count; ++i) {
    const std::int64_t nominal =
        from + (size - from) * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(count);
    // Searched in the block there alone, read whole at once: with a short look first, the
    // menu's report over 1,000,000 matches took about 1.3 times as long. A block with no line
    // end, or one that cannot be read, leaves the part before to read on over it.
    const LogResult<std::int64_t> start =
        next_line_start(file, nominal, nominal + static_cast<std::int64_t>(READ_BLOCK_SIZE),
                        {block, READ_BLOCK_SIZE}, READ_BLOCK_SIZE);
    if (start && *start > starts[kept - 1] && *start < size) starts[kept++] = *start;
  }
  return kept;
}

LogStatus read_started_in_parts(const ScoreFile& file, Parts& parts, std::int64_t part_bytes) {
  const PartsConsumer& consumer = *parts.consumer;
  ReaderState& first = parts.readers[0];
  std::size_t count = 1;
  // The window's range may end before the file does: the parts share out what lies before.
  const std::int64_t stop = first.stop_offset;
  const std::int64_t size = file.present ? std::min(file_size(file.handle).value, stop) : -1;
  const std::int64_t from = reading_at(first);
  if (!first.last_block && size > from) count = parts_for(size - from, part_bytes);
  std::array<std::int64_t, MOST_PARTS + 1> starts{};
  starts[0] = from;
  if (count > 1) {
    start_reading_range(parts.readers[1], file, 0, INT64_MAX, 1);
    count = cut_into_parts(file, from, size, count, parts.readers[1].block, starts);
  }
  if (count > 1) {
    // The first reader may hold a block reaching into the second part already.
    const std::int64_t second = starts[1];
    first.stop_offset = second;
    if (first.next_offset > second) {
      first.end = std::min(first.end, static_cast<std::size_t>(second - first.block_offset));
      first.next_offset = second;
    }
    for (std::size_t i = 1; i < count; ++i) {
      start_reading_range(parts.readers[i], file, starts[i], i + 1 < count ? starts[i + 1] : stop,
                          1);
    }
  }
  run_at_once(count, [&parts](std::size_t part) { read_part(parts, part); });
  // The parts behind a 0x1A are never read by a reader, nor their read errors seen.
  std::size_t readable_parts = count;
  for (std::size_t i = 0; i < count; ++i) {
    const ReaderState& reader = parts.readers[i];
    if (reader.failed()) return reading_status(reader);
    if (reader.hidden_rest) {
      readable_parts = i + 1;
      break;
    }
  }
  for (std::size_t i = 0; i < readable_parts; ++i) consumer.join(i);
  return LOG_OK;
}

// Where line `line` starts: from the nearest of `starts` before it, its lines passed over.
LogResult<std::int64_t> line_offset(ReaderState& r, const ScoreFile& file,
                                    std::span<const LineStart> starts, std::int64_t line) {
  const auto after =
      std::upper_bound(starts.begin(), starts.end(), line,
                       [](std::int64_t n, const LineStart& s) { return n < s.line; });
  const LineStart& from = after == starts.begin() ? LineStart{1, 0} : after[-1];
  start_reading_range(r, file, from.offset, INT64_MAX, from.line);
  skip_lines(r, line - from.line);
  return {reading_at(r), reading_status(r)};
}

}  // namespace

LogStatus read_in_parts_to(const ScoreFile& file, LogWindow window, const PartsConsumer& consumer,
                           std::int64_t part_bytes) {
  // Every reader and its block is made here, before the threads start: memory taken by a thread
  // of its own would open an allocator arena for each one.
  Parts parts{std::make_unique_for_overwrite<ReaderState[]>(MOST_PARTS), &consumer};
  if (const LogStatus started = start_reading(parts.readers[0], file, window); !started) {
    return started;
  }
  return read_started_in_parts(file, parts, part_bytes);
}

LogStatus read_in_parts_between(const ScoreFile& file, std::span<const LineStart> starts,
                                std::int64_t first, std::int64_t last,
                                const PartsConsumer& consumer, std::int64_t part_bytes) {
  Parts parts{std::make_unique_for_overwrite<ReaderState[]>(MOST_PARTS), &consumer};
  ReaderState& reader = parts.readers[0];
  const LogResult<std::int64_t> from = line_offset(reader, file, starts, first);
  if (!from) return from.status;
  const LogResult<std::int64_t> stop = line_offset(reader, file, starts, last + 1);
  if (!stop) return stop.status;
  start_reading_range(reader, file, *from, *stop, first);
  return read_started_in_parts(file, parts, part_bytes);
}

LogStatus parts_between(const ScoreFile& file, std::span<const LineStart> starts,
                        std::int64_t first, std::int64_t last, std::int64_t part_bytes,
                        std::vector<std::int64_t>& first_lines) {
  first_lines.assign(1, first);
  ReaderState reader;
  const LogResult<std::int64_t> from = line_offset(reader, file, starts, first);
  if (!from) return from.status;
  const LogResult<std::int64_t> stop = line_offset(reader, file, starts, last + 1);
  if (!stop) return stop.status;
  if (!file.present) return LOG_OK;
  const std::int64_t size = std::min(file_size(file.handle).value, *stop);
  if (size <= *from) return LOG_OK;
  const std::size_t count = parts_for(size - *from, part_bytes);
  if (count == 1) return LOG_OK;
  std::array<std::int64_t, MOST_PARTS + 1> cuts{};
  const std::size_t kept = cut_into_parts(file, *from, size, count, reader.block, cuts);
  // Each cut's line: the line ends from the nearest start before it counted.
  for (std::size_t i = 1; i < kept; ++i) {
    const auto after =
        std::upper_bound(starts.begin(), starts.end(), cuts[i],
                         [](std::int64_t offset, const LineStart& s) { return offset < s.offset; });
    const LineStart near = after == starts.begin() ? LineStart{1, 0} : after[-1];
    std::int64_t line = near.line;
    for (std::int64_t at = near.offset; at < cuts[i];) {
      const std::size_t want = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(READ_BLOCK_SIZE), cuts[i] - at));
      const LogResult<std::int64_t> read = file_read_at(file.handle, at, {reader.block, want});
      if (!read) return read.status;
      if (*read == 0) break;
      line += static_cast<std::int64_t>(
          count_line_ends({reader.block, static_cast<std::size_t>(*read)}));
      at += *read;
    }
    first_lines.push_back(line);
  }
  return LOG_OK;
}

std::optional<std::int64_t> next_line_start_in(std::string_view bytes, std::int64_t bytes_at,
                                               std::int64_t offset) {
  const auto at = static_cast<std::size_t>(offset - bytes_at);
  if (at > bytes.size()) return std::nullopt;
  const std::size_t lf = bytes.find(LF, at);
  if (lf == std::string_view::npos) return std::nullopt;
  return bytes_at + static_cast<std::int64_t>(lf) + 1;
}

LogResult<std::int64_t> next_line_start(const ScoreFile& file, std::int64_t offset,
                                        std::int64_t limit, std::span<char> block,
                                        std::size_t first_look) {
  std::size_t want = std::min(first_look, block.size());
  while (offset < limit) {
    want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(want), limit - offset));
    const LogResult<std::int64_t> read = file_read_at(file.handle, offset, {block.data(), want});
    if (!read) return {0, read.status};
    const std::int64_t n = *read;
    if (n == 0) break;
    const std::optional<std::int64_t> start =
        next_line_start_in({block.data(), static_cast<std::size_t>(n)}, offset, offset);
    if (start) return {*start, LOG_OK};
    offset += n;
    want = block.size();
  }
  return {NO_LINE_END, LOG_OK};
}
