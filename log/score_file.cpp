// Opening keeps one rule: a log that cannot be written is still read, a missing one reads as
// empty unless it is to be created, and one in UTF-16 is refused outright. The lock is taken on
// the file at the path, checked once held, since the wait may outlast the file it began on.
#include "log/score_file.h"

#include <cerrno>

#include "base/threads.h"
#include "log/log_encoding.h"

namespace {

// A log in UTF-16 would read as next to nothing and take lines in another encoding: it is
// closed and refused. A read error here is left for the reading or the recording to meet.
bool refused_as_utf16(ScoreFile& file) {
  file.in_utf16 = byte_order_mark(file.handle).value == ByteOrderMark::utf16;
  if (file.in_utf16) close_score_file(file);
  return file.in_utf16;
}

// A log in UTF-16 is refused; one that opens is done.
LogStatus opened(ScoreFile& file) {
  return refused_as_utf16(file) ? LogStatus{LogFailure::refused, 0} : LOG_OK;
}

LogStatus open_handle(ScoreFile& file) {
  file.in_utf16 = false;
  file.write_error = 0;
  const LogResult<FileAccess> access = file_open(file.path.c_str(), file.create, file.handle);
  file.present = file.writable = false;
  switch (access.value) {
    case FileAccess::read_write:
      if (!access) return access.status;
      file.present = file.writable = true;
      return opened(file);
    case FileAccess::read_only:
      file.write_error = access.status.system_error;
      file.present = true;
      return opened(file);
    case FileAccess::missing:
      return access.status;
  }
  return access.status;
}

// How often the lock is taken again when the file at the path keeps changing under it: far more
// than any editor or sync tool replaces a file, yet a bound, so that recording ends.
constexpr int LOCK_ATTEMPTS = 100;

// Between tries of a wait with a deadline: short beside a person's patience, long beside the
// cost of a try.
constexpr int LOCK_TRY_MILLISECONDS = 10;

// A wait without a deadline is the system's own, which wakes the moment the lock is free; one
// with a deadline tries again and again, so that giving up leaves no request behind that could
// still take the lock, and write, once no one waits for the answer. LogFailure::busy when the
// wait was given up.
LogStatus take_lock(FileHandle handle, const LockWait& wait) {
  if (wait.deadline == std::chrono::steady_clock::time_point::max() && !wait.stop) {
    return file_lock(handle);
  }
  for (;;) {
    const LogStatus tried = file_try_lock(handle);
    if (tried.failure != LogFailure::busy) return tried;
    if ((wait.stop && wait.stop->load()) || std::chrono::steady_clock::now() >= wait.deadline) {
      return tried;
    }
    sleep_milliseconds(LOCK_TRY_MILLISECONDS);
  }
}

}  // namespace

LogStatus open_score_file(ScoreFile& file, std::string path, bool create) {
  file.path = std::move(path);
  file.create = create;
  return open_handle(file);
}

ScoreFile::~ScoreFile() { close_score_file(*this); }

void close_score_file(ScoreFile& file) {
  file_close(file.handle);
  file.present = file.writable = false;
}

LogStatus follow_path(ScoreFile& file) {
  FileIdentity open_one;
  FileIdentity at_path;
  const bool named = path_identity(file.path.c_str(), at_path);
  if (file.present && named && file_identity(file.handle, open_one) && open_one == at_path) {
    // The same file, but an editor may have saved it over in place as UTF-16.
    return opened(file);
  }
  if (!file.present && !named) return LOG_OK;  // still missing, still empty
  close_score_file(file);
  return open_handle(file);
}

// The wait for the lock may be long, and another copy
// may replace or delete the log meanwhile: a match appended to, or cut from, the file left open
// would be lost or misreported, so the file is compared with the path once the lock is held, and
// the one at the path opened and locked instead.
LogResult<Locked> lock_at_path(ScoreFile& file, const LockWait& wait) {
  for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
    if (const LogStatus followed = follow_path(file); !followed) return {Locked::no_file, followed};
    if (!file.present) return {Locked::no_file, {LogFailure::open, ENOENT}};
    // Only a handle that can write can take the lock; one that cannot takes none, nor needs it.
    if (!file.writable) return {Locked::unlocked, {LogFailure::write, file.write_error}};
    if (const LogStatus taken = take_lock(file.handle, wait); !taken)
      return {Locked::unlocked, taken};
    FileIdentity open_one;
    FileIdentity at_path;
    if (file_identity(file.handle, open_one) && path_identity(file.path.c_str(), at_path) &&
        open_one == at_path) {
      return {Locked::yes, LOG_OK};
    }
    file_unlock(file.handle);
  }
  return {Locked::no_file, {LogFailure::open, 0}};
}
