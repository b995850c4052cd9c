// Taking the last match back: finding the log's last line, checking it is a match exactly as
// recording writes it, and cutting it off, all or nothing, under the same lock as recording.
#pragma once

#include <cstdint>
#include <string>

#include "log/log_status.h"
#include "log/score_file.h"

/// The last line of the log, when it is a match line exactly as record_match writes it.
struct LastMatch {
  std::int64_t offset = 0;  ///< where the line starts in the file
  std::int64_t size = 0;    ///< the file's size when the line was read: the line ends there
  std::string stored;       ///< the line's bytes on disk, CR LF included
  std::string line;         ///< the line as format_score_line gives it, for the console
};

/// What the log's last line is, where it could be read.
enum class LastLine {
  match,        ///< a line record_match wrote: it may be removed
  empty,        ///< the log holds no line at all
  not_a_match,  ///< the last line was edited by hand, or is no match line in matchup's shape
  hidden,       ///< a 0x1A hides part of the log from every reader: the last line is not read
};

/// Finds the last line of the log and checks its shape: format_score_line of its own fields,
/// with CR LF. Fills `last` only for LastLine::match. A read failure when the log could not be
/// read; the value says nothing then.
LogResult<LastLine> last_match(const ScoreFile& file, LastMatch& last);

/// What became of the line. With a failure the status says what failed, the value where the
/// line is: kept after a failed read, lock or cut (LogFailure::busy when the wait for the lock
/// was given up, see LockWait), or a sync that failed after which it was put back; removed when
/// the cut could not be synced, nor the line put back.
enum class Removal {
  removed,    ///< cut and synced; with LogFailure::sync, cut but perhaps not durably
  changed,    ///< the log no longer ends with the line shown; left as it is
  missing,    ///< no log at the path any more
  read_only,  ///< the log cannot be written (the status says why); left as it is
  kept,       ///< a failure left the line in the log, as durable as it was
};

/// Cuts `last` off the log at the path, under the same lock as record_match, synced before
/// returning; only while the log still has the same size and ends with the same bytes. All or
/// nothing: a cut that cannot be synced is undone, so that the line is either gone for good or
/// still there, and a second removal never takes the line before it.
LogResult<Removal> remove_last_match(ScoreFile& file, const LastMatch& last,
                                     const LockWait& wait = {});
