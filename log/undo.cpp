// The last line is read from the end, no further back than the longest line recording writes,
// and offered only when it is byte for byte what recording would have written for its own
// fields; the cut is made under the lock, only while the log still ends with those bytes.
#include "log/undo.h"

#include <optional>
#include <string_view>

#include "log/facts.h"
#include "log/line_fields.h"
#include "log/log_encoding.h"
#include "log/log_scan.h"
#include "log/score_line.h"
#include "log/text_mode.h"

namespace {

// Whether the log still ends in the match that was found last: another copy may have written
// or cut it since.
LogResult<bool> log_end_matches(const ScoreFile& file, const LastMatch& last) {
  const LogResult<std::int64_t> size = file_size(file.handle);
  if (!size) return {false, size.status};
  if (*size != last.size) return {false, LOG_OK};
  std::string now(last.stored.size(), '\0');
  const LogResult<std::int64_t> read =
      file_read_at(file.handle, last.offset, {now.data(), now.size()});
  if (!read) return {false, read.status};
  if (*read != static_cast<std::int64_t>(now.size())) return {false, {LogFailure::read, 0}};
  return {now == last.stored, LOG_OK};
}

}  // namespace

LogResult<LastLine> last_match(const ScoreFile& file, LastMatch& last) {
  LogScan scan;
  if (const LogStatus scanned = scan_log(file, scan); !scanned) return {LastLine::empty, scanned};
  if (scan.hidden_rest) return {LastLine::hidden, LOG_OK};
  LogResult<std::int64_t> size{0, LOG_OK};
  if (file.present) size = file_size(file.handle);
  if (!size) return {LastLine::empty, size.status};
  if (*size == 0) return {LastLine::empty, LOG_OK};
  // One byte more than the longest line, to see the line end before it.
  const std::int64_t from =
      *size > static_cast<std::int64_t>(score_line::LONGEST_STORED_LINE)
          ? *size - static_cast<std::int64_t>(score_line::LONGEST_STORED_LINE) - 1
          : 0;
  std::string end(static_cast<std::size_t>(*size - from), '\0');
  const LogResult<std::int64_t> read = file_read_at(file.handle, from, {end.data(), end.size()});
  if (!read) return {LastLine::empty, read.status};
  if (*read != static_cast<std::int64_t>(end.size()))
    return {LastLine::empty, {LogFailure::read, 0}};
  if (!std::string_view(end).ends_with("\r\n")) return {LastLine::not_a_match, LOG_OK};
  const std::size_t before = end.rfind('\n', end.size() - 2);
  if (before == std::string::npos && from > 0) return {LastLine::not_a_match, LOG_OK};
  std::size_t start = before == std::string::npos ? 0 : before + 1;
  // The first line of a UTF-8 log may follow a byte order mark, which stays when the line goes.
  if (from + static_cast<std::int64_t>(start) == 0 && std::string_view(end).starts_with(UTF8_BOM)) {
    start = UTF8_BOM.size();
  }
  const std::string_view stored = std::string_view(end).substr(start);
  const std::string_view text = stored.substr(0, stored.size() - 2);
  const std::int64_t number = padded_number(text.substr(0, text.find_first_not_of(" 0123456789")));
  const LineFields fields = parse_fields(text);
  if (number < 0 || !is_match(fields) || !is_character(fields.own))
    return {LastLine::not_a_match, LOG_OK};
  // Written as record_match writes it, in either of the encodings it writes.
  const std::string line = format_score_line(number, fields.own, fields.opponent, fields.outcome);
  if (to_file_text(line) != stored && to_file_text(utf8_from_shift_jis(line)) != stored) {
    return {LastLine::not_a_match, LOG_OK};
  }
  last = {from + static_cast<std::int64_t>(start), *size, std::string(stored), line};
  return {LastLine::match, LOG_OK};
}

LogResult<Removal> remove_last_match(ScoreFile& file, const LastMatch& last, const LockWait& wait) {
  const LogResult<Locked> locked = lock_at_path(file, wait);
  if (locked.status.failure == LogFailure::busy) return {Removal::kept, locked.status};
  if (*locked == Locked::no_file) {
    if (!file.present) return {Removal::missing, LOG_OK};
    return {Removal::kept, locked.status};
  }
  if (!file.writable) return {Removal::read_only, locked.status};
  const LogResult<Removal> result = [&]() -> LogResult<Removal> {
    const LogResult<bool> same = log_end_matches(file, last);
    if (!same) return {Removal::kept, same.status};
    if (!*same) return {Removal::changed, LOG_OK};
    if (const LogStatus cut = file_truncate(file.handle, last.offset); !cut)
      return {Removal::kept, cut};
    const LogStatus synced = file_sync(file.handle);
    if (synced) {
      // The match is gone for good; its record goes after it, still under the lock. Should that
      // fail, the record left dates no line (its fingerprint is that of a line no longer there),
      // and a match recorded again in its place has a later record, which wins.
      drop_last_fact(
          facts_path(file.path),
          line_fingerprint(std::string_view(last.stored).substr(0, last.stored.size() - 2)));
      return {Removal::removed, LOG_OK};
    }
    // Undone in the page cache but perhaps not on the disk: a crash could bring the line back,
    // or not, and the player would not know which. Put back, the log holds what it held, as
    // durable as it was before; the append goes to the end, where the cut left it.
    if (!file_append(file.handle, last.stored)) return {Removal::removed, synced};
    file_sync(file.handle);
    return {Removal::kept, synced};
  }();
  if (*locked == Locked::yes) file_unlock(file.handle);
  return result;
}
