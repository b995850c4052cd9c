// The reader's follow mode: score.txt followed while it changes, as `matchup serve` follows it.
// The lines go to a consumer in the batches every reading hands out; after an append only the
// new lines, after any other change (the log cut, rewritten in place, or another file at its
// path) the whole log again from its first line. Each look says which it was.
//
// What it notices: a look compares the file's identity, size, modification and change time with
// the last look's, and reads nothing when they are all the same. When any differs, the bytes
// taken in before are hashed again before the new ones are read, so that an edit made along
// with an append is never taken for an append. A write can leave every one of those the same
// (a second write within one step of the file system's clock, or one through a shared mapping);
// for that, after a look that found a change the looks compare the bytes too, up to and
// including the first one a step of that clock later: FOLLOW_FINE_STEP where the times are
// finer than whole seconds, FollowOptions::doubt_window where they are not. A change that leaves
// identity, size and both times as they were, made later than that, goes unseen until the next
// change that does not.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/function_ref.h"
#include "log/line_fields.h"
#include "log/line_reader.h"
#include "log/log_status.h"

/// How long after a change was seen the looks compare the bytes as well, where the file's times
/// are whole seconds: FAT's step is two, so a later write within it leaves no trace in them.
inline constexpr std::chrono::milliseconds FOLLOW_DOUBT_WINDOW{2000};
/// The same where the times are finer: they step with the system's timer tick (a few ms on
/// Linux, 15.6 ms on Windows), well within this.
inline constexpr std::chrono::milliseconds FOLLOW_FINE_STEP{100};

/// What a look found.
enum class LogChange {
  none,       ///< nothing the consumer has not been given
  appended,   ///< lines after those handed out, or the held last line changed
  shrunk,     ///< shorter than what was read: read whole again
  rewritten,  ///< the same file with other bytes where it was read: read whole again
  replaced,   ///< another file at the path, or none, or one again: read whole again
};

struct FollowResult {
  LogChange change = LogChange::none;
  /// A failure when the log could not be read: what was handed since the last restart is not
  /// the log, and the next look reads it whole again. Refused when it is in UTF-16.
  LogStatus status;
  bool in_utf16 = false;  ///< refused because it starts with a UTF-16 byte order mark
};

/// Where the lines go. restart: every line handed out so far no longer stands, the whole log
/// follows from its first line. take: the next lines, each ended by a line end, in log order.
struct FollowConsumer {
  function_ref<void()> restart;
  function_ref<void(const LineBatch&)> take;
};

struct FollowOptions {
  /// Zero: no look compares the bytes unless the file's state moved, for the tests that show
  /// what the state alone tells.
  std::chrono::steady_clock::duration doubt_window = FOLLOW_DOUBT_WINDOW;
  /// Every byte read is counted here when set: lets a test show that an idle look reads nothing.
  std::atomic<std::int64_t>* bytes_read = nullptr;
};

struct FollowState;

/// A log being followed; what it keeps is log_follower.cpp's alone.
struct LogFollower {
  LogFollower();
  ~LogFollower();
  LogFollower(LogFollower&&) noexcept;
  LogFollower& operator=(LogFollower&&) noexcept;
  std::unique_ptr<FollowState> state;
};

/// Opens the log at `path` for reading (a missing one reads as empty and is looked for again)
/// and hands it whole to `consumer`: `replaced` when read, with a failure when it could not be
/// opened or read (then the looks that follow try again).
FollowResult start_following(LogFollower& follower, std::string path,
                             const FollowConsumer& consumer, FollowOptions options = {});

/// Looks at the log once and hands `consumer` what changed.
FollowResult follow_log(LogFollower& follower, const FollowConsumer& consumer);

/// The fingerprints (log/facts.h) of the lines the last look handed out after an append, in log
/// order, their bytes read again for them: nothing after a look that handed out nothing or read
/// the log whole. A read failure when they could not be read. The bytes are read after the look:
/// a change made since is the next look's to find, as every change is.
LogStatus appended_fingerprints(const LogFollower& follower,
                                std::vector<std::uint32_t>& fingerprints);

/// The last line of the log when it has no line end yet: every reading of the log counts it,
/// but it is not handed out until it ends, since more of it may come.
const std::optional<LineFields>& unfinished_line(const LogFollower& follower);
