// How reading works. The log is read in blocks of READ_BLOCK_SIZE by positioned reads into one
// buffer. A 0x1A byte ends the readable data, as in the old text mode; CR bytes vanish. The
// block is searched for it only once something other than the positional path is to read it.
//
// Each line's fields come one of two ways. A line in exactly the shape format_score_line writes,
// lying whole in the block with its CR LF (or a bare LF, as an editor or a checkout that converts
// line ends leaves it), is taken apart by position: two table look-ups name
// the only tail it can have (score_line::tail), and one comparison checks every byte of it. Any
// other line (edited by hand, cut by the end of the block, longer than a block) is read piece by
// piece in text mode and its fields found by FieldScanner, which gives what parse_field gives on
// the whole line. A written line holds no "v" or "s" before " vs ", no name but the two in their
// fields and no outcome bytes but its own, so both ways agree on it; the tests hold them to that.
//
// The latest-N window is found in one pass: counting the line ends of the whole log remembers
// each block's count, and reading starts at the block where the window does, passing over the
// lines before it in that block alone. A range by line numbers is found the same way: its end
// becomes where the reader stops, and the latest N are counted back from there.
//
// A large log can be read in parts at once: the parts are split just behind a line end, each
// read as a log of its own, so each line is read whole by one part in text mode. Only a 0x1A
// reaches across parts: it ends the readable data, so the parts after the one that meets it hold
// nothing readable. It can also be read in order on several threads, for what must go out in
// log order: see "Reading in order" below.
#include "log/line_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "log/threads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// ---- The positional path for lines in the written shape

using score_line::TAIL_SIZE;

// Every tail a written line can have behind its number: own × opponent × outcome.
constexpr auto TAILS = [] {
  std::array<std::array<std::array<score_line::Tail, 2>, ROSTER_SIZE>, ROSTER_SIZE> tails{};
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
      for (std::size_t won = 0; won < 2; ++won) {
        tails[own][opponent][won] = score_line::tail(own, opponent, won != 0);
      }
    }
  }
  return tails;
}();

// The fields of each of those tails.
constexpr auto FIELDS = [] {
  std::array<std::array<std::array<LineFields, 2>, ROSTER_SIZE>, ROSTER_SIZE> fields{};
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
      for (std::size_t won = 0; won < 2; ++won) {
        fields[own][opponent][won] = {static_cast<char>(FIRST_CHARACTER + own),
                                      static_cast<char>(FIRST_CHARACTER + opponent),
                                      won ? WIN_CODE : LOSS_CODE};
      }
    }
  }
  return fields;
}();

// The name in a field, told by its second byte (NAME_BY_SECOND_BYTE); -1 for none. The own name
// is right-aligned, so it starts after the field's leading spaces.
int own_candidate(const char* field) {
  static_assert(std::endian::native == std::endian::little && score_line::OWN_WIDTH >= 9);
  std::uint64_t first_eight;
  std::memcpy(&first_eight, field, sizeof first_eight);
  const std::uint64_t not_space = first_eight ^ 0x2020202020202020u;
  const int spaces = not_space == 0 ? 8 : std::countr_zero(not_space) / 8;
  return NAME_BY_SECOND_BYTE[static_cast<unsigned char>(field[spaces + 1])];
}

int opponent_candidate(const char* field) {
  return NAME_BY_SECOND_BYTE[static_cast<unsigned char>(field[1])];
}

// The number field is checked four bytes at a time for bytes 0x20 to 0x3F: space, the digits
// and a little punctuation. None of them is "v", "s", CR or LF, or can start a name or an
// outcome, so such a field cannot change what the byte searches find.
bool in_number_range(const char* four) {
  std::uint32_t bytes;
  std::memcpy(&bytes, four, sizeof bytes);
  return (bytes & 0xe0e0e0e0u) == 0x20202020u;
}

bool is_number_field(std::string_view field) {
  static_assert(score_line::NUMBER_WIDTH >= 4);
  for (std::size_t at = 0; at + 4 < field.size(); at += 4) {
    if (!in_number_range(field.data() + at)) return false;
  }
  return in_number_range(field.data() + field.size() - 4);
}

// True when the TAIL_SIZE bytes at `text` are `tail`: one 32-byte comparison (two halves on
// SSE2, the x86-64 baseline) and one byte, where a byte loop would branch on every byte.
bool same_tail(const char* text, const score_line::Tail& tail) {
  static_assert(TAIL_SIZE == 33);
#if defined(__SSE2__)
  const __m128i low = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail.data())));
  const __m128i high =
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail.data() + 16)));
  return _mm_movemask_epi8(_mm_and_si128(low, high)) == 0xffff && text[32] == tail[32];
#else
  return std::memcmp(text, tail.data(), TAIL_SIZE) == 0;
#endif
}

// The fields of a line of `body` bytes at `line`, without its line end, into `fields`, when it
// is exactly in the written shape; false for any other text. The fields go straight to where
// they are kept, whole: put together byte by byte on the stack, they were read back before the
// bytes had landed, which stalled every line.
bool parse_written_line(const char* line, std::size_t body, LineFields& fields) {
  if (body < score_line::NUMBER_WIDTH + TAIL_SIZE) return false;
  const std::size_t number_width = body - TAIL_SIZE;
  const char* tail = line + number_width;
  const int own = own_candidate(tail + score_line::OWN_AT);
  const int opponent = opponent_candidate(tail + score_line::OPPONENT_AT);
  static_assert(WIN_NAME[0] != LOSS_NAME[0]);
  const bool won = tail[score_line::OUTCOME_AT] == WIN_NAME[0];
  if ((own | opponent) < 0) return false;
  const auto o = static_cast<std::size_t>(own);
  const auto p = static_cast<std::size_t>(opponent);
  if (!same_tail(tail, TAILS[o][p][won]) || !is_number_field({line, number_width})) return false;
  fields = FIELDS[o][p][won];
  return true;
}

// The bytes of the line end behind `body` bytes of the `left` at `text`: 2 for CR LF, 1 for a
// bare LF, 0 when neither follows. A written body holds no CR, so either way the line reads as
// the body.
std::size_t line_end_after(const char* text, std::size_t left, std::size_t body) {
  if (left > body && text[body] == LF) return 1;
  if (left > body + 1 && text[body] == CR && text[body + 1] == LF) return 2;
  return 0;
}

struct WrittenLines {
  std::size_t bytes = 0;
  std::size_t lines = 0;
};

// Reads the fields of the leading lines of `stored` that are in the written shape and end in
// CR LF or a bare LF, as many as `into` holds.
WrittenLines read_written_lines(std::string_view stored, std::span<LineFields> into) {
  const char* const start = stored.data();
  const char* const end = start + stored.size();
  const char* at = start;
  std::size_t lines = 0;
  // Guessed from the line before: numbers widen only once every ten times as many matches.
  std::size_t body = score_line::NUMBER_WIDTH + TAIL_SIZE;
  while (lines < into.size()) {
    const auto left = static_cast<std::size_t>(end - at);
    std::size_t line_end = line_end_after(at, left, body);
    if (line_end == 0) {
      const std::size_t number_width = std::string_view(at, left).find_first_not_of(" 0123456789");
      if (number_width == std::string_view::npos) break;
      body = number_width + TAIL_SIZE;
      line_end = line_end_after(at, left, body);
      if (line_end == 0) break;
    }
    if (!parse_written_line(at, body, into[lines])) break;
    ++lines;
    at += body + line_end;
  }
  return {static_cast<std::size_t>(at - start), lines};
}

// ---- Blocks and pieces in text mode

bool refill(LineReader& r) {
  r.begin = r.end = 0;
  if (r.last_block || r.next_offset >= r.stop_offset) {
    r.last_block = true;
    return false;
  }
  const std::size_t want =
      std::min<std::size_t>(r.block_size, static_cast<std::size_t>(r.stop_offset - r.next_offset));
  const std::int64_t n = file_read_at(r.file->handle, r.next_offset, {r.block, want});
  if (n <= 0) {
    r.failed = n < 0;
    r.last_block = true;
    return false;
  }
  r.block_offset = r.next_offset;
  r.next_offset += n;
  r.end = static_cast<std::size_t>(n);
  r.searched = false;
  return true;
}

// Cuts the unread bytes of the block back to those before a 0x1A. Put off until something but
// the positional path reads them: a written line holds no 0x1A, so the lines it takes need no
// search, and a block of nothing but written lines is never searched at all.
void limit_to_readable(LineReader& r) {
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
bool read_piece(LineReader& r, std::string_view& piece, bool& line_ended) {
  if (r.begin == r.end && !refill(r)) {
    // A last line without a line end ends with the data; an end of nothing but CR bytes reads
    // as nothing at all.
    const bool unfinished_line = r.line_so_far > 0 && !r.failed;
    r.line_so_far = 0;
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
  r.line_so_far = line_ended ? 0 : r.line_so_far + piece.size();
  return true;
}

// The fields of the next line, searched piece by piece: a line of any length costs no more
// memory than a block. False at the end of the readable data.
bool read_line_fields(LineReader& reader, LineFields& fields) {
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
void skip_lines(LineReader& r, std::int64_t count) {
  while (count > 0 && (r.begin < r.end || refill(r))) {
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

// Makes `r` ready to read the file from `offset` up to `stop`, with no block in hand.
void start_at(LineReader& r, const ScoreFile& file, std::int64_t offset, std::int64_t stop,
              std::int64_t next_line) {
  r.file = &file;
  if (!r.storage) r.block = page_aligned_buffer(r.storage, READ_BLOCK_SIZE);
  r.next_offset = r.block_offset = offset;
  r.stop_offset = stop;
  r.begin = r.end = 0;
  r.last_block = !file.present;
  r.hidden_rest = false;
  r.searched = true;
  r.failed = false;
  r.line_so_far = 0;
  r.next_line = next_line;
}

}  // namespace

namespace {

// Moves `r`, with no block in hand, just behind the `lines`-th line end of the log (the start
// of line lines + 1): to the block that holds that line end, as the scan counted them, then
// over the lines before it in that block alone. Where the log holds fewer line ends, to its
// end with nothing left to read.
void go_past_line_ends(LineReader& r, const LogScan& scan, std::int64_t lines) {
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

// Where the reader's next byte lies in the file.
std::int64_t reading_at(const LineReader& r) {
  return r.begin < r.end ? r.block_offset + static_cast<std::int64_t>(r.begin) : r.next_offset;
}

}  // namespace

bool start_reading(LineReader& r, const ScoreFile& file, LogWindow window) {
  start_at(r, file, 0, INT64_MAX, 1);
  if (!(window.latest || window.ranged()) || !file.present) return !r.failed;
  const std::optional<LogScan> scan = scan_log(file, true);
  if (!scan) {
    r.failed = r.last_block = true;
    return false;
  }
  // The range ends behind the line end of line `to`; a last line without one lies within any
  // range that reaches past the line ends.
  std::int64_t stop = INT64_MAX;
  std::int64_t counted_back_from = scan->line_ends;
  if (window.to && *window.to <= scan->line_ends) {
    go_past_line_ends(r, *scan, *window.to);
    if (r.failed) return false;
    stop = reading_at(r);
    counted_back_from = *window.to;
    start_at(r, file, 0, stop, 1);
  }
  std::int64_t skip = window.from ? *window.from - 1 : 0;
  // A count beyond the range keeps the whole range, however large the count.
  if (window.latest) skip = std::max(skip, counted_back_from - *window.latest);
  go_past_line_ends(r, *scan, skip);
  r.stop_offset = stop;
  // The block in hand may reach past the range, or the range end before the start.
  if (r.block_offset + static_cast<std::int64_t>(r.end) > stop) {
    r.end = std::max(r.begin, static_cast<std::size_t>(std::max<std::int64_t>(stop - r.block_offset, 0)));
    r.last_block = true;
  }
  r.next_line = 1 + std::max<std::int64_t>(skip, 0);
  return !r.failed;
}

bool read_batch(LineReader& r, LineBatch& batch) {
  std::size_t count = 0;
  while (count < BATCH_LINES) {
    if (r.begin < r.end) {
      const WrittenLines written = read_written_lines({r.block + r.begin, r.end - r.begin},
                                             std::span(r.fields).subspan(count));
      r.begin += written.bytes;
      count += written.lines;
      if (count == BATCH_LINES) break;
    }
    if (!read_line_fields(r, r.fields[count])) break;
    ++count;
  }
  if (r.failed || count == 0) return false;
  batch = {r.next_line, std::span(r.fields).first(count)};
  r.next_line += static_cast<std::int64_t>(count);
  return true;
}

bool read_failed(const LineReader& reader) { return reader.failed; }

bool start_reading_range(LineReader& r, const ScoreFile& file, std::int64_t offset,
                         std::int64_t stop, std::int64_t first_line) {
  start_at(r, file, offset, stop, first_line);
  return !r.failed;
}

bool reached_hidden_rest(const LineReader& reader) { return reader.hidden_rest; }

namespace {

struct Parts {
  std::unique_ptr<LineReader[]> readers;
  void (*take)(void*, std::size_t, const LineBatch&);
  void* context;
};

void read_part(void* context, std::size_t part) {
  Parts& parts = *static_cast<Parts*>(context);
  LineReader& reader = parts.readers[part];
  for (LineBatch batch; read_batch(reader, batch);) parts.take(parts.context, part, batch);
}

// Where the line after `offset` starts, for a part: just behind the first line end from there
// on. None when the block there holds no line end, or cannot be read: the part before reads on
// over it. The whole block is read, not the short look line_start_from takes first: with the
// short one, the menu's report over 1,000,000 matches took about 1.3 times as long.
std::optional<std::int64_t> line_start_after(const ScoreFile& file, std::int64_t offset,
                                             char* block) {
  const std::int64_t n = file_read_at(file.handle, offset, {block, READ_BLOCK_SIZE});
  if (n <= 0) return std::nullopt;
  const void* lf = std::memchr(block, LF, static_cast<std::size_t>(n));
  if (!lf) return std::nullopt;
  return offset + (static_cast<const char*>(lf) - block) + 1;
}

}  // namespace

std::optional<std::size_t> read_in_parts(const ScoreFile& file, LogWindow window,
                                         void (*take)(void*, std::size_t, const LineBatch&),
                                         void* context, std::int64_t part_bytes) {
  // Every reader and its block is made here, before the threads start: memory taken by a thread
  // of its own would open an allocator arena for each one.
  Parts parts{std::make_unique_for_overwrite<LineReader[]>(MOST_PARTS), take, context};
  LineReader& first = parts.readers[0];
  if (!start_reading(first, file, window)) return std::nullopt;
  std::size_t count = 1;
  // The window's range may end before the file does: the parts share out what lies before.
  const std::int64_t stop = first.stop_offset;
  const std::int64_t size = file.present ? std::min(file_size(file.handle), stop) : -1;
  const std::int64_t from = reading_at(first);
  if (!first.last_block && size > from) count = parts_for(size - from, part_bytes);
  std::array<std::int64_t, MOST_PARTS + 1> starts{};
  starts[0] = from;
  std::size_t kept = 1;
  for (std::size_t i = 1; i < count; ++i) {
    LineReader& reader = parts.readers[kept];
    start_at(reader, file, 0, INT64_MAX, 1);
    const std::int64_t nominal = from + (size - from) * static_cast<std::int64_t>(i) /
                                            static_cast<std::int64_t>(count);
    const std::optional<std::int64_t> start = line_start_after(file, nominal, reader.block);
    if (start && *start > starts[kept - 1] && *start < size) starts[kept++] = *start;
  }
  count = kept;
  if (count > 1) {
    // The first reader may hold a block reaching into the second part already.
    const std::int64_t second = starts[1];
    first.stop_offset = second;
    if (first.next_offset > second) {
      first.end = std::min(first.end, static_cast<std::size_t>(second - first.block_offset));
      first.next_offset = second;
    }
    for (std::size_t i = 1; i < count; ++i) {
      start_at(parts.readers[i], file, starts[i], i + 1 < count ? starts[i + 1] : stop, 1);
    }
  }
  run_at_once(count, read_part, &parts);
  for (std::size_t i = 0; i < count; ++i) {
    const LineReader& reader = parts.readers[i];
    if (reader.failed) return std::nullopt;
    if (reader.hidden_rest) return i + 1;
  }
  return count;
}

// ---- Reading in order
//
// The log is cut into chunks, which the threads take up one after another as each is free: so
// every chunk before the one a thread waits on is in hand somewhere, or done, and nothing waits
// on a thread that never started. Each chunk waits for its turn to learn where its lines stand in
// the log from the chunks before it, and tells the chunk after it. A chunk is read in one piece,
// and its line ends are counted before its lines are taken apart, so the turn comes as soon as
// the chunks before it are read, not taken apart: their lines are handed out with their
// positions on each thread at once. A chunk too large for one piece (very long lines) holds its
// lines until its turn, or, holding too many, takes its turn early and hands out the rest as it
// reads them.
//
// Each chunk is handed out into a slot of its own, and delivered in log order by whichever
// thread finds it next in line once it is ready: a thread goes on to its next chunk without
// waiting for the chunks before it to go out, and waits only when every slot is in hand.

namespace {

// A chunk is a block's worth of a part: small enough that the chunks in hand stay in the cache
// and hold little memory, and that a thread starts its next chunk soon after it is free.
// Measured against a quarter of a part and an eighth, which waited longer for their turns, and
// half a block, whose turns cost more than they saved.
constexpr std::int64_t CHUNKS_A_PART = PART_BYTES / static_cast<std::int64_t>(READ_BLOCK_SIZE);

// Turns count up to UINT32_MAX: a log of more chunks than this has larger ones.
constexpr std::int64_t MOST_CHUNKS = std::int64_t{1} << 31;

struct Ordered {
  const ScoreFile* file = nullptr;
  void (*take)(void*, std::size_t, const LineBatch&) = nullptr;
  bool (*deliver)(void*, std::size_t) = nullptr;
  void* context = nullptr;
  std::int64_t start = 0;  ///< where the range starts: the first chunk's first line
  std::int64_t size = 0;  ///< where the range ends, or the log's size when reading began: chunks
                          ///< cut what was there then
  std::int64_t chunk_bytes = 0;
  std::int64_t chunks = 0;
  std::atomic<std::int64_t> next_chunk{0};
  std::unique_ptr<LineReader[]> readers;
  std::size_t block_size = 0;  ///< a chunk and the bytes read past it
  std::unique_ptr<LineFields[]> held;  ///< each thread's held_lines, one after the other
  std::size_t held_lines = 0;
  std::size_t slots = 0;  ///< chunk c goes out of slot c % slots
  Turns numbered;
  Turns delivered;
  /// Per slot: 1 + the chunk it holds, once handed out whole; whether it holds nothing to deliver.
  std::array<std::atomic<std::int64_t>, MOST_CHUNKS_IN_HAND> ready{};
  std::array<bool, MOST_CHUNKS_IN_HAND> dropped{};
  std::atomic<bool> delivering{false};
  bool unwanted = false;  ///< deliver asked for no more; only the thread delivering looks
  // Written in the first turn alone, by the chunk whose turn it is.
  std::int64_t next_line = 1;
  bool ended = false;   ///< the chunks after this one hold nothing of the readable data
  bool failed = false;  ///< a read failed
  /// What `ended` says, or that nothing more is wanted, for a chunk that has not begun reading:
  /// it may spare the reading. Only a hint; the first turn decides.
  std::atomic<bool> over{false};
};

// What line_start_from gives when no line end comes before its limit.
constexpr std::int64_t NO_LINE_END = -1;

// Where the first line wholly behind `offset` starts: just behind the first line end from there
// on; NO_LINE_END when none comes before `limit`. A short read first: a written line is some
// forty bytes. Each chunk finds its own start and end, and the chunks each side of a cut find
// the same one.
std::optional<std::int64_t> line_start_from(const ScoreFile& file, std::int64_t offset,
                                            std::int64_t limit, std::span<char> block) {
  std::size_t want = std::min<std::size_t>(256, block.size());
  while (offset < limit) {
    want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(want), limit - offset));
    const std::int64_t n = file_read_at(file.handle, offset, {block.data(), want});
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (const void* lf = std::memchr(block.data(), LF, static_cast<std::size_t>(n))) {
      return offset + (static_cast<const char*>(lf) - block.data()) + 1;
    }
    offset += n;
    want = block.size();
  }
  return NO_LINE_END;
}

// The bytes read past a chunk's nominal end, to find the line end it stops at in the same read:
// a written line is some forty bytes.
constexpr std::int64_t CHUNK_OVERLAP = 4096;

// Where chunk `chunk` starts in the log, from the bytes at its nominal start in `from`: just
// behind the first line end at or after `nominal`, as line_start_from finds it. None when
// `from` holds no line end there.
std::optional<std::int64_t> line_start_within(std::string_view from, std::int64_t from_offset,
                                              std::int64_t nominal) {
  const auto at = static_cast<std::size_t>(nominal - from_offset);
  if (at > from.size()) return std::nullopt;
  const std::size_t lf = from.find(LF, at);
  if (lf == std::string_view::npos) return std::nullopt;
  return from_offset + static_cast<std::int64_t>(lf) + 1;
}

// Reads the chunk's bytes and those it is cut by in one read into the reader's block, and makes
// the reader ready to read them: most chunks need no more. False when its start or end lies
// beyond what was read (lines longer than the overlap), or the read fell short.
bool read_chunk_at_once(const Ordered& o, LineReader& r, std::int64_t chunk) {
  const std::int64_t nominal = o.start + chunk * o.chunk_bytes;
  const bool last = chunk + 1 >= o.chunks;
  const std::int64_t end = last ? o.size : std::min(nominal + o.chunk_bytes + CHUNK_OVERLAP, o.size);
  const auto want = static_cast<std::size_t>(end - nominal);
  if (want > r.block_size) return false;
  const std::int64_t n = file_read_at(o.file->handle, nominal, {r.block, want});
  if (n != static_cast<std::int64_t>(want)) return false;
  const std::string_view bytes(r.block, want);
  const std::optional<std::int64_t> start =
      chunk == 0 ? std::optional<std::int64_t>{o.start} : line_start_within(bytes, nominal, nominal);
  const std::optional<std::int64_t> stop =
      last ? std::optional<std::int64_t>{o.size}
           : line_start_within(bytes, nominal, nominal + o.chunk_bytes);
  if (!start || !stop) return false;
  r.block_offset = nominal;
  r.begin = static_cast<std::size_t>(std::min(*start, *stop) - nominal);
  r.end = static_cast<std::size_t>(*stop - nominal);
  r.next_offset = r.stop_offset = *stop;
  r.searched = false;
  return true;
}

// Where chunk `chunk` starts, searched up to `limit`: NO_LINE_END when no line end comes before.
std::optional<std::int64_t> chunk_start(const Ordered& o, std::int64_t chunk, std::int64_t limit,
                                        char* block) {
  if (chunk == 0) return o.start;
  if (chunk >= o.chunks) return o.size;
  return line_start_from(*o.file, o.start + chunk * o.chunk_bytes, limit, {block, o.block_size});
}

void hand_in_batches(const Ordered& o, std::size_t slot, std::span<const LineFields> lines,
                     std::int64_t first_line) {
  for (std::size_t at = 0; at < lines.size(); at += BATCH_LINES) {
    const std::span<const LineFields> batch = lines.subspan(at, std::min(BATCH_LINES, lines.size() - at));
    o.take(o.context, slot, {first_line + static_cast<std::int64_t>(at), batch});
  }
}

// What a chunk ends with, for the chunks after it: told in its first turn.
void tell_end(Ordered& o, bool failed, bool hidden_rest) {
  if (failed) o.failed = true;
  if (failed || hidden_rest) {
    o.ended = true;
    o.over.store(true, std::memory_order_relaxed);
  }
}

// Delivers the ready chunks next in line, unless another thread is at it. The one that stops
// looks once more after it has let go, so that a chunk made ready meanwhile, by a thread that
// found it at it, is not left behind.
void deliver_ready(Ordered& o) {
  while (!o.delivering.exchange(true, std::memory_order_seq_cst)) {
    for (;;) {
      const std::int64_t next = o.delivered.ended.load(std::memory_order_relaxed);
      const std::size_t slot = static_cast<std::size_t>(next) % o.slots;
      if (next >= o.chunks || o.ready[slot].load(std::memory_order_acquire) != next + 1) break;
      if (!o.dropped[slot] && !o.unwanted && !o.deliver(o.context, slot)) {
        // The chunks not yet begun are spared their reading; those in hand end as they are.
        o.unwanted = true;
        o.over.store(true, std::memory_order_relaxed);
      }
      end_turn(o.delivered, static_cast<std::uint32_t>(next));
    }
    o.delivering.store(false, std::memory_order_seq_cst);
    const std::int64_t next = o.delivered.ended.load(std::memory_order_seq_cst);
    if (next >= o.chunks ||
        o.ready[static_cast<std::size_t>(next) % o.slots].load(std::memory_order_seq_cst) != next + 1) {
      return;
    }
  }
}

// The chunk goes out of its slot once every chunk before it has.
void hand_in(Ordered& o, std::size_t slot, std::int64_t chunk, bool dropped) {
  o.dropped[slot] = dropped;
  o.ready[slot].store(chunk + 1, std::memory_order_seq_cst);
  deliver_ready(o);
}

// A chunk whose bytes are all in the block: its lines are counted, its turn taken, and then its
// lines are taken apart and handed out.
void read_counted_chunk(Ordered& o, std::int64_t chunk, LineReader& r) {
  const auto turn = static_cast<std::uint32_t>(chunk);
  const std::size_t slot = static_cast<std::size_t>(chunk) % o.slots;
  // Every line of a chunk but its last ends with a line end, and the last one too unless the log
  // ends there or a 0x1A cuts it: then no chunk behind it needs the count.
  const BlockScan scan = scan_block({r.block + r.begin, r.end - r.begin});
  wait_for_turn(o.numbered, turn);
  const bool dropped = o.ended;
  std::int64_t line = o.next_line;
  if (!dropped) {
    o.next_line += static_cast<std::int64_t>(scan.line_ends);
    tell_end(o, false, scan.readable < r.end - r.begin);
  }
  end_turn(o.numbered, turn);
  if (!dropped) {
    for (LineBatch batch; read_batch(r, batch);) {
      o.take(o.context, slot, {line, batch.lines});
      line += static_cast<std::int64_t>(batch.lines.size());
    }
  }
  hand_in(o, slot, chunk, dropped);
}

void read_chunk(Ordered& o, std::size_t thread, std::int64_t chunk) {
  const auto turn = static_cast<std::uint32_t>(chunk);
  const std::size_t slot = static_cast<std::size_t>(chunk) % o.slots;
  // The slot is free once the chunk it held before has gone out.
  if (chunk >= static_cast<std::int64_t>(o.slots)) {
    wait_for_turn(o.delivered, static_cast<std::uint32_t>(chunk - static_cast<std::int64_t>(o.slots) + 1));
  }
  LineReader& r = o.readers[thread];
  LineFields* const held = o.held.get() + thread * o.held_lines;
  std::size_t count = 0;
  bool failed = false;
  bool hidden_rest = false;
  // Taken early when the chunk holds more lines than a thread can hold.
  bool in_turn = false;
  bool dropped = false;
  bool inside_a_line = false;
  std::int64_t line = 0;
  if (!o.over.load(std::memory_order_relaxed)) {
    start_at(r, *o.file, 0, 0, 1);
    if (read_chunk_at_once(o, r, chunk)) {
      read_counted_chunk(o, chunk, r);
      return;
    }
    // A chunk whose own bytes hold no line end lies inside a line, which the chunk where that
    // line starts reads whole: it has no lines, and looks no further than its own bytes. Each
    // chunk inside a long line searching on to the line's end cost the square of its length.
    const std::int64_t own_end = std::min(o.start + (chunk + 1) * o.chunk_bytes, o.size);
    const std::optional<std::int64_t> start = chunk_start(o, chunk, own_end, r.block);
    inside_a_line = start == NO_LINE_END;
    std::optional<std::int64_t> stop = o.size;
    if (start && !inside_a_line) stop = chunk_start(o, chunk + 1, o.size, r.block);
    failed = !start || !stop;
    if (!failed && !inside_a_line) {
      const std::int64_t end = *stop == NO_LINE_END ? o.size : *stop;
      start_at(r, *o.file, *start, std::max(*start, end), 1);
      refill(r);
      if (!r.failed && r.next_offset >= r.stop_offset) {
        read_counted_chunk(o, chunk, r);
        return;
      }
    }
    for (LineBatch batch; !failed && !inside_a_line && !r.failed && read_batch(r, batch);) {
      if (!in_turn && count + batch.lines.size() <= o.held_lines) {
        std::copy(batch.lines.begin(), batch.lines.end(), held + count);
        count += batch.lines.size();
        continue;
      }
      if (!in_turn) {
        wait_for_turn(o.numbered, turn);
        in_turn = true;
        dropped = o.ended;
        if (dropped) break;
        line = o.next_line;
        hand_in_batches(o, slot, {held, count}, line);
        line += static_cast<std::int64_t>(count);
      }
      hand_in_batches(o, slot, batch.lines, line);
      line += static_cast<std::int64_t>(batch.lines.size());
    }
    failed = failed || r.failed;
    hidden_rest = !failed && r.hidden_rest;
  }
  if (in_turn) {
    if (!dropped) {
      o.next_line = line;
      tell_end(o, failed, hidden_rest);
    }
    end_turn(o.numbered, turn);
  } else {
    wait_for_turn(o.numbered, turn);
    dropped = o.ended;
    line = o.next_line;
    if (!dropped) {
      o.next_line += static_cast<std::int64_t>(count);
      tell_end(o, failed, hidden_rest);
    }
    end_turn(o.numbered, turn);
    if (!dropped) hand_in_batches(o, slot, {held, count}, line);
  }
  hand_in(o, slot, chunk, dropped);
}

void read_chunks(void* context, std::size_t thread) {
  Ordered& o = *static_cast<Ordered*>(context);
  // The first read into a fresh block pays for its pages, which on some machines is slower than
  // the read: paid here, on every thread at once, it holds up no chunk behind this one.
  std::memset(o.readers[thread].block, 0, o.block_size);
  for (std::int64_t chunk = o.next_chunk++; chunk < o.chunks; chunk = o.next_chunk++) {
    read_chunk(o, thread, chunk);
  }
}

}  // namespace

bool read_in_order(const ScoreFile& file, LogWindow window,
                   void (*take)(void*, std::size_t, const LineBatch&),
                   bool (*deliver)(void*, std::size_t), void* context, std::int64_t part_bytes) {
  window.latest.reset();
  // The range's first line is found as every reading finds it; the chunks share out the bytes
  // from there to its end.
  LineReader reader;
  if (!start_reading(reader, file, window)) return false;
  const std::int64_t start = reading_at(reader);
  const std::int64_t size =
      file.present && !(reader.last_block && reader.begin == reader.end)
          ? std::min(file_size(file.handle), reader.stop_offset)
          : start;
  const std::size_t threads = size > start ? parts_for(size - start, part_bytes) : 1;
  if (threads == 1) {
    for (LineBatch batch; read_batch(reader, batch);) {
      take(context, 0, batch);
      if (!deliver(context, 0)) return true;
    }
    return !read_failed(reader);
  }
  // Every reader and held line is made here, before the threads start, as for read_in_parts.
  Ordered o;
  o.file = &file;
  o.take = take;
  o.deliver = deliver;
  o.context = context;
  o.start = start;
  o.size = size;
  o.next_line = reader.next_line;
  o.chunk_bytes = std::max({part_bytes / CHUNKS_A_PART, std::int64_t{1}, size / MOST_CHUNKS + 1});
  o.chunks = (size - start + o.chunk_bytes - 1) / o.chunk_bytes;
  o.slots = threads + SPARE_SLOTS;
  o.block_size = static_cast<std::size_t>(o.chunk_bytes + CHUNK_OVERLAP);
  o.readers = std::make_unique_for_overwrite<LineReader[]>(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    LineReader& r = o.readers[t];
    r.block = page_aligned_buffer(r.storage, o.block_size);
    r.block_size = o.block_size;
  }
  // A written line is some forty bytes: a sixteenth of the chunk's bytes is room to spare. The
  // held lines serve only a chunk too large for its block.
  o.held_lines = static_cast<std::size_t>(o.chunk_bytes / 16 + 1);
  o.held = std::make_unique_for_overwrite<LineFields[]>(threads * o.held_lines);
  run_at_once(threads, read_chunks, &o);
  return !o.failed;
}
