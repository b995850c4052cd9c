// A recording in order: the lock on the file at the path, the count, the last byte (an open last
// line is closed first), the encoding the log is in, the append and the sync. Whatever fails on
// the way is said, and leaves the log as it was.
#include "log/record_match.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "log/facts.h"
#include "log/log_encoding.h"
#include "log/log_scan.h"
#include "log/score_line.h"
#include "log/text_mode.h"

RecordedMatch record_match(ScoreFile& file, Own own, Opponent opponent, Outcome outcome,
                           const LockWait& wait, std::string_view rival) {
  RecordedMatch match;
  // A log deleted while this copy waited is made anew, as the first match after a deletion
  // always makes it: the player who deleted it starts a fresh log with this match.
  const LogResult<Locked> locked = lock_at_path(file, wait);
  match.status = locked.status;
  if (locked.status.failure == LogFailure::busy) return match;
  if (*locked == Locked::no_file || !file.writable) {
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
  LogScan scan;
  char last = LF;
  LogResult<std::int64_t> size{-1, LOG_OK};
  LogResult<ByteOrderMark> mark{ByteOrderMark::none, LOG_OK};
  match.status = scan_log(file, scan);
  if (match.status) size = file_size(file.handle);
  if (match.status) match.status = size.status;
  if (match.status && *size > 0) {
    const LogResult<std::int64_t> read = file_read_at(file.handle, *size - 1, {&last, 1});
    match.status = read && *read != 1 ? LogStatus{LogFailure::read, 0} : read.status;
  }
  if (match.status) mark = byte_order_mark(file.handle);
  if (match.status) match.status = mark.status;
  if (!match.status) {
    // Nothing is written after a look that failed: the log stays as it was.
  } else if (*mark == ByteOrderMark::utf16) {
    // A log saved over as UTF-16 since it was opened is not even numbered: its count means
    // nothing.
    match.status = {LogFailure::refused, 0};
  } else {
    // An editor may have saved the log without a final line end; gluing the next match onto
    // that line would merge two matches into one. Behind a 0x1A the closed line is not read
    // back, so it adds nothing to the count. A byte order mark alone is no line.
    const bool only_mark = *mark == ByteOrderMark::utf8 && *size == std::ssize(UTF8_BOM);
    const bool close_last_line = *size > 0 && last != LF && !only_mark;
    const std::int64_t number = scan.line_ends + (close_last_line && !scan.hidden_rest) + 1;
    match.line = format_score_line(number, own, opponent, outcome);
    // Written only in an encoding known for sure: a guess after a read error could leave the
    // log in two.
    const LogResult<Encoding> encoding = new_line_encoding(file.handle, *mark, scan.readable_end);
    if (!encoding) {
      match.status = encoding.status;
    } else {
      const std::string line =
          *encoding == Encoding::utf8 ? utf8_from_shift_jis(match.line) : match.line;
      const std::string stored = to_file_text(close_last_line ? LF + line : line);
      match.status = file_append(file.handle, stored);
      if (match.status) match.status = file_sync(file.handle);
      if (!match.status) {
        // A torn line would be miscounted by every later reader; leave the log as it was.
        file_truncate(file.handle, *size);
        file_sync(file.handle);
      } else {
        // Only behind the durable match: a date is never kept for a match that is not.
        const std::string now = local_time_text(std::time(nullptr));
        std::string_view bytes = line;
        if (bytes.ends_with('\n')) bytes.remove_suffix(1);
        std::string fields;
        if (!rival.empty()) fields = std::string(RIVAL_KEY) + "=" + std::string(rival);
        match.facts = now.empty()
                          ? LogStatus{LogFailure::write, 0}
                          : append_fact(facts_path(file.path),
                                        {number, line_fingerprint(bytes), now, std::move(fields)});
      }
    }
  }
  if (*locked == Locked::yes) file_unlock(file.handle);
  return match;
}
