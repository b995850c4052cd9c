// score.txt opened: the one open log that every reading and both writers (recording, undo) work
// on, kept the file now at its path however an editor or a sync tool replaces it, and the lock
// under which the writers change it.
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "log/file.h"
#include "log/log_status.h"

inline constexpr const char* SCORE_FILE_NAME = "score.txt";

/// The open log. Reads are positioned, so reading never moves where appends go and nothing
/// needs saving or restoring around a read. It closes itself when it goes: the server opens the
/// log for every request, and a handle left open on each would in the end leave no descriptor
/// for the next opening.
struct ScoreFile {
  ScoreFile() = default;
  ScoreFile(const ScoreFile&) = delete;
  ScoreFile& operator=(const ScoreFile&) = delete;
  ~ScoreFile();

  std::string path = SCORE_FILE_NAME;
  FileHandle handle;
  bool create = true;     ///< a missing log is created (recording) or reads as empty
  bool present = false;   ///< false for a missing log opened for reading only
  bool writable = false;  ///< false when the log could be opened for reading only
  int write_error = 0;    ///< why not, as the system said when opening it
  /// Opening refused the log, and follow_path gave it up, because it starts with a UTF-16 byte
  /// order mark: no reader counts its lines and no line may be added to it (log/log_encoding.h).
  bool in_utf16 = false;
};

/// Opens the log at `path`. With `create`, a missing log is created empty, and a log that cannot
/// be written is opened for reading only; without, a missing log reads as empty and is never
/// created. Anything but a regular file is refused, and so is a log in UTF-16 (then in_utf16
/// says so). An open failure when the log can be neither read nor created, a refusal when it is
/// refused.
LogStatus open_score_file(ScoreFile& file, std::string path = SCORE_FILE_NAME, bool create = true);
void close_score_file(ScoreFile& file);

/// Makes `file` the file now at its path again, when an editor or a sync tool has replaced or
/// removed the one it holds open: matches appended to a file without a name would be lost. An
/// open failure when the path can no longer be opened, a refusal when the file there is in UTF-16.
LogStatus follow_path(ScoreFile& file);

/// How long a writer waits for a lock another process holds. The command line and the menus wait
/// as long as it takes, and the player sees them wait; the server, which must go on answering,
/// waits until a deadline, and gives the wait up as soon as `stop` is set.
struct LockWait {
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  const std::atomic<bool>* stop = nullptr;
};

/// How lock_at_path left the log.
enum class Locked {
  yes,       ///< the lock is held, on the file now at the path
  unlocked,  ///< the file at the path is open, but not locked: it cannot be written, or locked
  no_file,   ///< the path holds no file that could be opened
};

/// Takes the lock on the file now at the path, following the path first, waiting for it as
/// `wait` says. Only a handle that can write can take the lock; one that cannot takes none, nor
/// needs it. With the lock held, done; otherwise what failed: LogFailure::busy when another
/// process held the lock past the wait's deadline, or the wait was stopped.
LogResult<Locked> lock_at_path(ScoreFile& file, const LockWait& wait = {});
