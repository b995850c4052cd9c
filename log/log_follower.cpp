// How following works. A look asks the system for the file at the path and the state of the one
// held open (two calls, no read) and stops there when nothing moved and no doubt is left. When
// something moved, the bytes read before, [0, hashed.length), are read and hashed again and
// compared with the hash kept of them as they were read; only when they are the same is the
// reading taken up again where the last line end was read, the held last line with it. Every
// rule of the bytes (line ends, CR, 0x1A) is the line reader's: the follower knows offsets only
// as the reader gives them back.
#include "log/log_follower.h"

#include <algorithm>

#include "log/facts.h"
#include "log/line_reader_state.h"
#include "log/score_file.h"

struct FollowState {
  ScoreFile file;
  FollowOptions options;
  ReaderState reader;  ///< kept from look to look, with its block
  std::unique_ptr<char[]> check_storage;
  char* check_block = nullptr;  ///< for hashing the bytes read before again
  bool known = false;           ///< read whole, with nothing failed since
  bool had_file = false;        ///< a file was there when last read
  FileState seen;               ///< of the file as last read
  std::int64_t lines = 0;       ///< lines handed out since the last restart
  std::int64_t lines_end = 0;   ///< just behind the last line end read
  ContentHash hashed;           ///< of every byte read, from the file's start
  std::optional<LineFields> unfinished;
  /// The bytes of the lines the last look handed out after an append; empty after any other.
  std::int64_t appended_from = 0;
  std::int64_t appended_to = 0;
  /// After a change, the looks compare the bytes up to the first one at or after doubt_until.
  bool in_doubt = false;
  std::chrono::steady_clock::time_point doubt_until;
};

LogFollower::LogFollower() : state(std::make_unique<FollowState>()) {}
LogFollower::~LogFollower() = default;
LogFollower::LogFollower(LogFollower&&) noexcept = default;
LogFollower& LogFollower::operator=(LogFollower&&) noexcept = default;

namespace {

FollowResult failed(LogChange change, LogStatus status, const FollowState& s) {
  return {change, status, s.file.in_utf16};
}

// Reads on from `offset`, where a line starts, to `stop`, handing each batch over.
LogStatus read_on(FollowState& s, std::int64_t offset, std::int64_t stop,
                  const FollowConsumer& consumer) {
  start_following_range(s.reader, s.file, offset, stop, s.lines + 1, s.hashed);
  for (LineBatch batch; read_batch(s.reader, batch);) {
    consumer.take(batch);
    s.lines += static_cast<std::int64_t>(batch.lines.size());
  }
  if (const LogStatus read = reading_status(s.reader); !read) return read;
  s.lines_end = s.reader.lines_end;
  s.unfinished = s.reader.unfinished;
  return LOG_OK;
}

FollowResult read_whole(FollowState& s, LogChange change, const FollowConsumer& consumer) {
  consumer.restart();
  s.appended_from = s.appended_to = 0;
  s.known = false;
  s.lines = s.lines_end = 0;
  s.hashed = {};
  s.unfinished.reset();
  s.seen = {};
  s.had_file = s.file.present;
  if (s.file.present) {
    // The state comes first: a write during the reading moves it on from what is kept.
    const LogResult<FileState> state = file_state(s.file.handle);
    if (!state) return failed(change, state.status, s);
    s.seen = *state;
    if (const LogStatus read = read_on(s, 0, s.seen.size, consumer); !read) {
      return failed(change, read, s);
    }
  }
  s.known = true;
  return {change, LOG_OK, false};
}

// Whether the bytes read before are still what they were; a failure when they cannot be read.
LogStatus same_bytes(FollowState& s, bool& same) {
  if (!s.check_block) s.check_block = page_aligned_buffer(s.check_storage, READ_BLOCK_SIZE);
  ContentHash now;
  const LogStatus read =
      hash_prefix(s.file.handle, s.hashed.length, {s.check_block, READ_BLOCK_SIZE}, now);
  if (!read) return read;
  same = now.length == s.hashed.length && hash_value(now) == hash_value(s.hashed);
  return LOG_OK;
}

// Nothing can have changed: the same file at the path, in the same state.
bool unmoved(FollowState& s) {
  if (!s.known) return false;
  FileIdentity at_path;
  const bool named = path_identity(s.file.path.c_str(), at_path);
  if (!s.file.present) return !named;
  if (!named) return false;
  const LogResult<FileState> state = file_state(s.file.handle);
  return state && state->identity == at_path && *state == s.seen;
}

FollowResult look(FollowState& s, const FollowConsumer& consumer) {
  s.appended_from = s.appended_to = 0;
  if (const LogStatus followed = follow_path(s.file); !followed) {
    // Refused or not to be opened: what was handed stays, and is read whole once it can be.
    s.known = false;
    return failed(LogChange::none, followed, s);
  }
  FileState state;
  if (s.file.present) {
    const LogResult<FileState> asked = file_state(s.file.handle);
    if (!asked) {
      s.known = false;
      return failed(LogChange::none, asked.status, s);
    }
    state = *asked;
  }
  if (s.file.present != s.had_file || (s.file.present && state.identity != s.seen.identity)) {
    return read_whole(s, LogChange::replaced, consumer);
  }
  if (!s.known) return read_whole(s, LogChange::rewritten, consumer);
  if (!s.file.present) return {};
  if (state.size < s.hashed.length) return read_whole(s, LogChange::shrunk, consumer);
  bool same = false;
  if (const LogStatus checked = same_bytes(s, same); !checked) {
    s.known = false;
    return failed(LogChange::none, checked, s);
  }
  if (!same) return read_whole(s, LogChange::rewritten, consumer);
  const std::int64_t lines_before = s.lines;
  const std::int64_t end_before = s.lines_end;
  const std::optional<LineFields> unfinished_before = s.unfinished;
  if (const LogStatus read = read_on(s, s.lines_end, state.size, consumer); !read) {
    s.known = false;
    return failed(LogChange::appended, read, s);
  }
  s.seen = state;
  s.appended_from = end_before;
  s.appended_to = s.lines_end;
  const bool more = s.lines != lines_before || s.unfinished != unfinished_before;
  return {more ? LogChange::appended : LogChange::none, LOG_OK, false};
}

// A write within the same step of the file system's clock as the look that found a change
// leaves no trace in the times: the looks that follow compare the bytes too, for one step.
// Times in whole seconds are taken for a coarse file system's.
void doubt_after_change(FollowState& s, std::chrono::steady_clock::time_point now) {
  if (s.options.doubt_window == std::chrono::steady_clock::duration::zero()) return;
  constexpr std::int64_t SECOND = 1000000000;
  const bool coarse = s.seen.modified % SECOND == 0 && s.seen.changed % SECOND == 0;
  const std::chrono::steady_clock::duration step =
      coarse
          ? s.options.doubt_window
          : std::min<std::chrono::steady_clock::duration>(s.options.doubt_window, FOLLOW_FINE_STEP);
  s.in_doubt = true;
  s.doubt_until = now + step;
}

}  // namespace

FollowResult start_following(LogFollower& follower, std::string path,
                             const FollowConsumer& consumer, FollowOptions options) {
  // Afresh, the file held before closed with the state it belonged to.
  follower.state = std::make_unique<FollowState>();
  FollowState& s = *follower.state;
  s.options = options;
  s.file.handle.bytes_read = options.bytes_read;
  if (const LogStatus opened = open_score_file(s.file, std::move(path), false); !opened) {
    return failed(LogChange::none, opened, s);
  }
  const FollowResult result = read_whole(s, LogChange::replaced, consumer);
  doubt_after_change(s, std::chrono::steady_clock::now());
  return result;
}

FollowResult follow_log(LogFollower& follower, const FollowConsumer& consumer) {
  FollowState& s = *follower.state;
  const auto now = std::chrono::steady_clock::now();
  const bool in_doubt = s.in_doubt;
  // The first look a step after the change is the last that must compare: a write after it
  // falls into a later step of the file system's clock.
  if (now >= s.doubt_until) s.in_doubt = false;
  if (!in_doubt && unmoved(s)) return {};
  const FileState seen_before = s.seen;
  const FollowResult result = look(s, consumer);
  // A look in doubt that found nothing adds none.
  if (result.change != LogChange::none || s.seen != seen_before) doubt_after_change(s, now);
  return result;
}

LogStatus appended_fingerprints(const LogFollower& follower,
                                std::vector<std::uint32_t>& fingerprints) {
  fingerprints.clear();
  const FollowState& s = *follower.state;
  if (s.appended_to <= s.appended_from) return LOG_OK;
  return fingerprints_between(s.file, s.appended_from, s.appended_to, fingerprints);
}

const std::optional<LineFields>& unfinished_line(const LogFollower& follower) {
  return follower.state->unfinished;
}
