#include "log/score_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "log/line_fields.h"
#include "log/log_encoding.h"
#include "log/threads.h"

namespace {

// One part of a scan: the blocks from `from` up to `to`, or to the end of the file for the last.
struct ScanPart {
  const ScoreFile* file = nullptr;
  std::int64_t from = 0;
  std::int64_t to = -1;
  bool per_block = false;
  char* block = nullptr;
  LogScan scan;
  bool failed = false;
};

// Fills the block whole unless the file ends first, so that every block but the last starts at a
// multiple of READ_BLOCK_SIZE and the block counts say where a line lies. -1 on a read error.
std::int64_t read_block(const ScoreFile& file, std::int64_t offset, std::span<char> into) {
  std::size_t filled = 0;
  while (filled < into.size()) {
    const std::int64_t n = file_read_at(file.handle, offset + static_cast<std::int64_t>(filled),
                                        into.subspan(filled));
    if (n < 0) return -1;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(filled);
}

// A read error is never the end of the log: a short count would number the next match wrongly
// and pass for success.
void scan_part(ScanPart& part) {
  for (std::int64_t offset = part.from; part.to < 0 || offset < part.to;) {
    const std::size_t want =
        part.to < 0 ? READ_BLOCK_SIZE
                    : std::min<std::size_t>(READ_BLOCK_SIZE, static_cast<std::size_t>(part.to - offset));
    const std::int64_t n = read_block(*part.file, offset, {part.block, want});
    if (n < 0) {
      part.failed = true;
      return;
    }
    if (n == 0) return;
    const BlockScan found = scan_block({part.block, static_cast<std::size_t>(n)});
    part.scan.line_ends += static_cast<std::int64_t>(found.line_ends);
    part.scan.readable_end = offset + static_cast<std::int64_t>(found.readable);
    if (part.per_block) part.scan.block_line_ends.push_back(static_cast<std::uint32_t>(found.line_ends));
    if (found.readable < static_cast<std::size_t>(n)) {
      part.scan.hidden_rest = true;
      return;
    }
    offset += n;
  }
}

void pad_left(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

// A log in UTF-16 would read as next to nothing and take lines in another encoding: it is
// closed and refused. A read error here is left for the reading or the recording to meet.
bool refused_as_utf16(ScoreFile& file) {
  file.in_utf16 = byte_order_mark(file.handle) == ByteOrderMark::utf16;
  if (file.in_utf16) close_score_file(file);
  return file.in_utf16;
}

bool open_handle(ScoreFile& file) {
  file.in_utf16 = false;
  switch (file_open(file.path.c_str(), file.create, file.handle)) {
    case FileAccess::read_write:
      file.present = file.writable = true;
      return !refused_as_utf16(file);
    case FileAccess::read_only:
      file.present = true;
      file.writable = false;
      return !refused_as_utf16(file);
    case FileAccess::missing:
      file.present = file.writable = false;
      return true;
    case FileAccess::refused:
      break;
  }
  file.present = file.writable = false;
  return false;
}

}  // namespace

bool open_score_file(ScoreFile& file, std::string path, bool create) {
  file.path = std::move(path);
  file.create = create;
  return open_handle(file);
}

void close_score_file(ScoreFile& file) {
  file_close(file.handle);
  file.present = file.writable = false;
}

bool follow_path(ScoreFile& file) {
  FileIdentity open_one;
  FileIdentity at_path;
  const bool named = path_identity(file.path.c_str(), at_path);
  if (file.present && named && file_identity(file.handle, open_one) && open_one == at_path) {
    // The same file, but an editor may have saved it over in place as UTF-16.
    return !refused_as_utf16(file);
  }
  if (!file.present && !named) return true;  // still missing, still empty
  close_score_file(file);
  return open_handle(file);
}

std::size_t parts_for(std::int64_t bytes, std::int64_t part_bytes) {
  if (bytes <= 0 || part_bytes <= 0) return 1;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(
      bytes / part_bytes, 1, static_cast<std::int64_t>(std::min(core_count(), MOST_PARTS))));
}

std::optional<LogScan> scan_log(const ScoreFile& file, bool per_block, std::int64_t part_bytes) {
  LogScan scan;
  if (!file.present) return scan;
  const std::int64_t size = file_size(file.handle);
  const std::int64_t blocks = size / static_cast<std::int64_t>(READ_BLOCK_SIZE);
  std::size_t parts = parts_for(size, part_bytes);
  if (static_cast<std::int64_t>(parts) > blocks) parts = static_cast<std::size_t>(std::max<std::int64_t>(blocks, 1));
  // Every buffer and every list is made here, before the threads start: memory taken by a
  // thread of its own would open an allocator arena for each one.
  std::unique_ptr<char[]> storage;
  char* const blocks_at = page_aligned_buffer(storage, parts * READ_BLOCK_SIZE);
  std::array<ScanPart, MOST_PARTS> each;
  for (std::size_t i = 0; i < parts; ++i) {
    ScanPart& part = each[i];
    part.file = &file;
    part.from = blocks * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(parts) *
                static_cast<std::int64_t>(READ_BLOCK_SIZE);
    part.to = i + 1 == parts ? -1
                             : blocks * static_cast<std::int64_t>(i + 1) /
                                   static_cast<std::int64_t>(parts) *
                                   static_cast<std::int64_t>(READ_BLOCK_SIZE);
    part.per_block = per_block;
    part.block = blocks_at + i * READ_BLOCK_SIZE;
    if (per_block) {
      // The last part reads on to the end, however far an append has moved it meanwhile.
      const std::int64_t until = part.to < 0 ? size : part.to;
      part.scan.block_line_ends.reserve(
          static_cast<std::size_t>((until - part.from) / static_cast<std::int64_t>(READ_BLOCK_SIZE)) + 2);
    }
  }
  run_at_once(parts, [](void* context, std::size_t i) {
    scan_part(static_cast<ScanPart*>(context)[i]);
  }, each.data());
  for (std::size_t i = 0; i < parts; ++i) {
    // The parts behind a 0x1A are never read by a reader, nor their read errors seen.
    ScanPart& part = each[i];
    if (part.failed) return std::nullopt;
    scan.line_ends += part.scan.line_ends;
    if (part.scan.readable_end > 0) scan.readable_end = part.scan.readable_end;
    if (per_block) {
      if (i == 0) scan.block_line_ends = std::move(part.scan.block_line_ends);
      else scan.block_line_ends.insert(scan.block_line_ends.end(),
                                       part.scan.block_line_ends.begin(),
                                       part.scan.block_line_ends.end());
    }
    if (part.scan.hidden_rest) {
      scan.hidden_rest = true;
      break;
    }
  }
  return scan;
}

std::optional<std::int64_t> count_lines(const ScoreFile& file) {
  const std::optional<LogScan> scan = scan_log(file);
  if (!scan) return std::nullopt;
  return scan->line_ends;
}

std::string format_score_line(std::int64_t number, CharacterCode own, CharacterCode opponent,
                              OutcomeCode outcome) {
  std::string line;
  pad_left(line, std::to_string(number), score_line::NUMBER_WIDTH);
  const score_line::Tail tail =
      score_line::tail(static_cast<std::size_t>(roster_index(own)),
                       static_cast<std::size_t>(roster_index(opponent)), outcome == WIN_CODE);
  line.append(tail.begin(), tail.end());
  line += LF;
  return line;
}

namespace {

// How often the lock is taken again when the file at the path keeps changing under it: far more
// than any editor or sync tool replaces a file, yet a bound, so that recording ends.
constexpr int LOCK_ATTEMPTS = 100;

enum class Locked {
  yes,       ///< the lock is held, on the file now at the path
  unlocked,  ///< the file at the path is open, but it cannot be locked
  no_file,   ///< the path holds no file that could be opened
};

// Takes the lock on the file now at the path. The wait for the lock may be long, and another copy
// may replace or delete the log meanwhile: a match appended to, or cut from, the file left open
// would be lost or misreported, so the file is compared with the path once the lock is held, and
// the one at the path opened and locked instead.
Locked lock_at_path(ScoreFile& file) {
  for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
    if (!follow_path(file) || !file.present) return Locked::no_file;
    // Only a handle that can write can take the lock; one that cannot takes none, nor needs it.
    if (!file.writable || !file_lock(file.handle)) return Locked::unlocked;
    FileIdentity open_one;
    FileIdentity at_path;
    if (file_identity(file.handle, open_one) && path_identity(file.path.c_str(), at_path) &&
        open_one == at_path) {
      return Locked::yes;
    }
    file_unlock(file.handle);
  }
  return Locked::no_file;
}

}  // namespace

RecordedMatch record_match(ScoreFile& file, CharacterCode own, CharacterCode opponent,
                           OutcomeCode outcome) {
  RecordedMatch match{"", false};
  // A log deleted while this copy waited is made anew, as the first match after a deletion
  // always makes it: the player who deleted it starts a fresh log with this match.
  const Locked locked = lock_at_path(file);
  if (locked == Locked::no_file || !file.writable) {
    // Numbered all the same, so the player sees which match did not go in.
    if (file.present) {
      if (const std::optional<std::int64_t> lines = count_lines(file)) {
        match.line = format_score_line(*lines + 1, own, opponent, outcome);
      }
    }
    return match;
  }
  // Counting, the look at the last byte and the append happen under one lock: another copy of
  // matchup cannot slip a line in between (two matches with one number), nor be seen halfway
  // through its own append (a half-written line taken for one an editor left open).
  const std::optional<LogScan> scan = scan_log(file);
  const std::int64_t size = file_size(file.handle);
  char last = LF;
  const bool last_known = size <= 0 || file_read_at(file.handle, size - 1, {&last, 1}) == 1;
  const std::optional<ByteOrderMark> mark = byte_order_mark(file.handle);
  // A log saved over as UTF-16 since it was opened is not even numbered: its count means nothing.
  if (scan && size >= 0 && last_known && mark && *mark != ByteOrderMark::utf16) {
    // An editor may have saved the log without a final line end; gluing the next match onto
    // that line would merge two matches into one. Behind a 0x1A the closed line is not read
    // back, so it adds nothing to the count. A byte order mark alone is no line.
    const bool only_mark = *mark == ByteOrderMark::utf8 && size == std::ssize(UTF8_BOM);
    const bool close_last_line = size > 0 && last != LF && !only_mark;
    const std::int64_t number = scan->line_ends + (close_last_line && !scan->hidden_rest) + 1;
    match.line = format_score_line(number, own, opponent, outcome);
    // Written only in an encoding known for sure: a guess after a read error could leave the
    // log in two.
    const std::optional<Encoding> encoding =
        new_line_encoding(file.handle, *mark, scan->readable_end);
    if (encoding) {
      const std::string line =
          *encoding == Encoding::utf8 ? utf8_from_shift_jis(match.line) : match.line;
      const std::string stored = to_file_text(close_last_line ? LF + line : line);
      match.stored = file_append(file.handle, stored) && file_sync(file.handle);
      if (!match.stored) {
        // A torn line would be miscounted by every later reader; leave the log as it was.
        file_truncate(file.handle, size);
        file_sync(file.handle);
      }
    }
  }
  if (locked == Locked::yes) file_unlock(file.handle);
  return match;
}

namespace {

// The longest line record_match can write: the widest number, the tail (half as long again in
// UTF-8, where each two-byte character takes three) and CR LF.
constexpr std::size_t LONGEST_STORED_LINE = 20 + score_line::TAIL_SIZE * 3 / 2 + 2;

// The number at the start of a line as record_match pads it; -1 for anything else.
std::int64_t padded_number(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  // Up to 18 digits, which cannot overflow; record_match would need 10^18 matches to write more.
  if (at == text.size() || text.size() - at > 18) return -1;
  std::int64_t number = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return -1;
    number = number * 10 + (text[at] - '0');
  }
  return number;
}

// Whether the log still ends in the match that was found last: another copy may have written
// or cut it since.
enum class LogEnd { same, other, unreadable };

LogEnd log_end_matches(const ScoreFile& file, const LastMatch& last) {
  const std::int64_t size = file_size(file.handle);
  if (size < 0) return LogEnd::unreadable;
  if (size != last.size) return LogEnd::other;
  std::string now(last.stored.size(), '\0');
  if (file_read_at(file.handle, last.offset, {now.data(), now.size()}) !=
      static_cast<std::int64_t>(now.size())) {
    return LogEnd::unreadable;
  }
  return now == last.stored ? LogEnd::same : LogEnd::other;
}

}  // namespace

LastLine last_match(const ScoreFile& file, LastMatch& last) {
  const std::optional<LogScan> scan = scan_log(file);
  if (!scan) return LastLine::unreadable;
  if (scan->hidden_rest) return LastLine::hidden;
  const std::int64_t size = file.present ? file_size(file.handle) : 0;
  if (size < 0) return LastLine::unreadable;
  if (size == 0) return LastLine::empty;
  // One byte more than the longest line, to see the line end before it.
  const std::int64_t from =
      size > static_cast<std::int64_t>(LONGEST_STORED_LINE) ? size - LONGEST_STORED_LINE - 1 : 0;
  std::string end(static_cast<std::size_t>(size - from), '\0');
  if (file_read_at(file.handle, from, {end.data(), end.size()}) !=
      static_cast<std::int64_t>(end.size())) {
    return LastLine::unreadable;
  }
  if (!std::string_view(end).ends_with("\r\n")) return LastLine::not_a_match;
  const std::size_t before = end.rfind('\n', end.size() - 2);
  if (before == std::string::npos && from > 0) return LastLine::not_a_match;
  std::size_t start = before == std::string::npos ? 0 : before + 1;
  // The first line of a UTF-8 log may follow a byte order mark, which stays when the line goes.
  if (from + static_cast<std::int64_t>(start) == 0 && std::string_view(end).starts_with(UTF8_BOM)) {
    start = UTF8_BOM.size();
  }
  const std::string_view stored = std::string_view(end).substr(start);
  const std::string_view text = stored.substr(0, stored.size() - 2);
  const std::int64_t number = padded_number(text.substr(0, text.find_first_not_of(" 0123456789")));
  const LineFields fields = parse_fields(text);
  if (number < 0 || !is_match(fields) || !is_character(fields.own)) return LastLine::not_a_match;
  // Written as record_match writes it, in either of the encodings it writes.
  const std::string line = format_score_line(number, fields.own, fields.opponent, fields.outcome);
  if (to_file_text(line) != stored && to_file_text(utf8_from_shift_jis(line)) != stored) {
    return LastLine::not_a_match;
  }
  last = {from + static_cast<std::int64_t>(start), size, std::string(stored), line};
  return LastLine::match;
}

Removal remove_last_match(ScoreFile& file, const LastMatch& last) {
  const Locked locked = lock_at_path(file);
  if (locked == Locked::no_file) return file.present ? Removal::not_cut : Removal::missing;
  if (!file.writable) return Removal::read_only;
  const Removal result = [&] {
    switch (log_end_matches(file, last)) {
      case LogEnd::other:
        return Removal::changed;
      case LogEnd::unreadable:
        return Removal::unreadable;
      case LogEnd::same:
        break;
    }
    if (!file_truncate(file.handle, last.offset)) return Removal::not_cut;
    if (file_sync(file.handle)) return Removal::removed;
    // Undone in the page cache but perhaps not on the disk: a crash could bring the line back,
    // or not, and the player would not know which. Put back, the log holds what it held, as
    // durable as it was before; the append goes to the end, where the cut left it.
    if (!file_append(file.handle, last.stored)) return Removal::cut_not_durable;
    file_sync(file.handle);
    return Removal::not_durable;
  }();
  if (locked == Locked::yes) file_unlock(file.handle);
  return result;
}
