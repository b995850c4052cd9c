#include "serve/log_follower.h"

#include <algorithm>
#include <cstring>

#include "log/line_reader.h"

// A look costs the path's identity, the size and one read of CHECKED_TAIL_BYTES; only when the
// size moved is anything more read. Lines are taken in only once their line end is on disk: a
// last line without one is held apart as `pending`, read again at each look until it ends, as
// every reading of the log counts it meanwhile.

namespace {

// Where the bytes in [from, to) hold their last line end, just behind it; `from` without one.
std::optional<std::int64_t> behind_last_line_end(const ScoreFile& file, std::int64_t from,
                                                 std::int64_t to, bool& only_cr_after) {
  std::array<char, 4096> block;
  only_cr_after = true;
  for (std::int64_t end = to; end > from;) {
    const std::int64_t start = std::max(from, end - static_cast<std::int64_t>(block.size()));
    const auto want = static_cast<std::size_t>(end - start);
    if (file_read_at(file.handle, start, {block.data(), want}) != static_cast<std::int64_t>(want)) {
      return std::nullopt;
    }
    for (std::size_t i = want; i-- > 0;) {
      if (block[i] == '\n') return start + static_cast<std::int64_t>(i) + 1;
      if (block[i] != '\r') only_cr_after = false;
    }
    end = start;
  }
  return from;
}

bool read_checked_tail(const ScoreFile& file, std::int64_t end, std::string& tail) {
  const std::int64_t start = std::max<std::int64_t>(0, end - CHECKED_TAIL_BYTES);
  tail.resize(static_cast<std::size_t>(end - start));
  return file_read_at(file.handle, start, {tail.data(), tail.size()}) ==
         static_cast<std::int64_t>(tail.size());
}

// Reads the lines in [from, to), numbered on from the lines already taken in, into the figures,
// holding the last back as pending when it has no line end; `end` becomes the place just behind
// the last line end. False on a read error or a 0x1A, which only a whole reading sorts out.
bool take_lines(FollowedLog& log, std::int64_t from, std::int64_t to, std::int64_t& end) {
  bool only_cr_after = true;
  const std::optional<std::int64_t> lines_end = behind_last_line_end(log.file, from, to, only_cr_after);
  if (!lines_end) return false;
  const bool unfinished = !only_cr_after;
  LineReader reader;
  start_reading_range(reader, log.file, from, to, log.live.lines + 1);
  std::optional<LineFields> held;
  for (LineBatch batch; read_batch(reader, batch);) {
    for (const LineFields& fields : batch.lines) {
      if (held) add_live_line(log.live, *held);
      held = fields;
    }
  }
  if (!reading_status(reader) || reached_hidden_rest(reader)) return false;
  if (held && !unfinished) {
    add_live_line(log.live, *held);
    held.reset();
  }
  log.pending = held;
  end = *lines_end;
  return true;
}

// The whole log again, from nothing; a 0x1A ends it for good, the line before it pending.
bool read_whole(FollowedLog& log) {
  ++log.whole_readings;
  const std::int64_t session_from = log.live.session_from;
  reset_live_figures(log.live);
  log.pending.reset();
  log.hidden = false;
  log.read_end = log.seen_size = 0;
  log.checked_tail.clear();
  log.known = true;
  if (!log.file.present) return true;
  if (!file_identity(log.file.handle, log.identity)) return false;
  LogScan scan;
  if (!scan_log(log.file, scan)) return false;
  const std::int64_t size = file_size(log.file.handle);
  if (size < 0) return false;
  std::int64_t end = 0;
  if (!scan.hidden_rest) {
    if (!take_lines(log, 0, size, end)) return false;
  } else {
    LineReader reader;
    start_reading_range(reader, log.file, 0, scan.readable_end, 1);
    for (LineBatch batch; read_batch(reader, batch);) {
      for (const LineFields& fields : batch.lines) {
        if (log.live.lines < scan.line_ends) {
          add_live_line(log.live, fields);
        } else {
          log.pending = fields;
        }
      }
    }
    if (!reading_status(reader)) return false;
    log.hidden = true;
    end = scan.readable_end;
  }
  // A log cut shorter than the session's start starts the session at its end.
  log.live.session_from = std::min(session_from, log.live.lines + 1);
  log.read_end = end;
  log.seen_size = size;
  return read_checked_tail(log.file, end, log.checked_tail);
}

}  // namespace

LogChange start_following(FollowedLog& log, std::string path) {
  close_score_file(log.file);
  if (!open_score_file(log.file, std::move(path), false)) return LogChange::failed;
  log.live.session_from = 1;
  if (!read_whole(log)) return LogChange::failed;
  start_session(log.live);
  return LogChange::changed;
}

LogChange follow_log(FollowedLog& log) {
  const bool was_present = log.file.present;
  FileIdentity before = log.identity;
  if (!follow_path(log.file)) {
    // Gone and not to be opened again: it reads as empty, as every reading would read it.
    log.file.present = false;
    if (!was_present) return LogChange::none;
    return read_whole(log) ? LogChange::changed : LogChange::failed;
  }
  if (!log.file.present) {
    if (!was_present && log.known) return LogChange::none;
    return read_whole(log) ? LogChange::changed : LogChange::failed;
  }
  FileIdentity now;
  if (!file_identity(log.file.handle, now)) return LogChange::failed;
  const std::int64_t size = file_size(log.file.handle);
  if (size < 0) return LogChange::failed;
  std::string tail;
  const bool replaced = !was_present || !log.known || now != before;
  if (replaced || size < log.read_end || !read_checked_tail(log.file, log.read_end, tail) ||
      tail != log.checked_tail) {
    return read_whole(log) ? LogChange::changed : LogChange::failed;
  }
  if (size == log.seen_size) return LogChange::none;
  log.seen_size = size;
  // Behind a 0x1A nothing counts, however much is appended.
  if (log.hidden) return LogChange::none;
  const std::optional<LineFields> pending_before = log.pending;
  const std::int64_t lines_before = log.live.lines;
  std::int64_t end = log.read_end;
  if (!take_lines(log, log.read_end, size, end)) {
    return read_whole(log) ? LogChange::changed : LogChange::failed;
  }
  if (end != log.read_end) {
    log.read_end = end;
    if (!read_checked_tail(log.file, end, log.checked_tail)) return LogChange::failed;
  }
  const bool same = log.live.lines == lines_before && log.pending == pending_before;
  return same ? LogChange::none : LogChange::changed;
}
