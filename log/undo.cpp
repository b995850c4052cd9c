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

LastLine last_match(const ScoreFile& file, LastMatch& last, LogStatus* why) {
  LogStatus ignored;
  LogStatus& failure = why ? *why : ignored;
  failure = LOG_OK;
  LogScan scan;
  failure = scan_log(file, scan);
  if (!failure) return LastLine::unreadable;
  if (scan.hidden_rest) return LastLine::hidden;
  const std::int64_t size = file.present ? file_size(file.handle) : 0;
  if (size < 0) {
    failure = log_failure(LogFailure::read);
    return LastLine::unreadable;
  }
  if (size == 0) return LastLine::empty;
  // One byte more than the longest line, to see the line end before it.
  const std::int64_t from =
      size > static_cast<std::int64_t>(score_line::LONGEST_STORED_LINE)
          ? size - static_cast<std::int64_t>(score_line::LONGEST_STORED_LINE) - 1
          : 0;
  std::string end(static_cast<std::size_t>(size - from), '\0');
  if (file_read_at(file.handle, from, {end.data(), end.size()}) !=
      static_cast<std::int64_t>(end.size())) {
    failure = log_failure(LogFailure::read);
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

Removal remove_last_match(ScoreFile& file, const LastMatch& last, LogStatus* why,
                          const LockWait& wait) {
  LogStatus ignored;
  LogStatus& failure = why ? *why : ignored;
  const Locked locked = lock_at_path(file, failure, wait);
  if (locked == Locked::busy) return Removal::busy;
  if (locked == Locked::no_file) return file.present ? Removal::not_cut : Removal::missing;
  if (!file.writable) return Removal::read_only;
  failure = LOG_OK;
  const Removal result = [&] {
    switch (log_end_matches(file, last)) {
      case LogEnd::other:
        return Removal::changed;
      case LogEnd::unreadable:
        failure = log_failure(LogFailure::read);
        return Removal::unreadable;
      case LogEnd::same:
        break;
    }
    if (!file_truncate(file.handle, last.offset)) {
      failure = log_failure(LogFailure::write);
      return Removal::not_cut;
    }
    if (file_sync(file.handle)) {
      // The match is gone for good; its record goes after it, still under the lock. Should that
      // fail, the record left dates no line (its fingerprint is that of a line no longer there),
      // and a match recorded again in its place has a later record, which wins.
      drop_last_fact(
          facts_path(file.path),
          line_fingerprint(std::string_view(last.stored).substr(0, last.stored.size() - 2)));
      return Removal::removed;
    }
    // Undone in the page cache but perhaps not on the disk: a crash could bring the line back,
    // or not, and the player would not know which. Put back, the log holds what it held, as
    // durable as it was before; the append goes to the end, where the cut left it.
    failure = log_failure(LogFailure::sync);
    if (!file_append(file.handle, last.stored)) return Removal::cut_not_durable;
    file_sync(file.handle);
    return Removal::not_durable;
  }();
  if (locked == Locked::yes) file_unlock(file.handle);
  return result;
}
