// What became of a step of the log layer: done, or what failed (opening, reading, writing,
// syncing, locking, or the log refused as it is) and the system's error number, kept from the
// file call that failed up to whoever tells the player. The system's reason goes with it in
// ASCII, the same words on every platform, so that a message reads alike on Linux and Windows.
#pragma once

#include <string>

enum class LogFailure {
  none,     ///< done
  open,     ///< the log could be neither opened nor created
  read,     ///< a read failed: what was read is not the whole log
  write,    ///< an append or a cut failed; the log is as it was
  sync,     ///< written, but not made durable
  lock,     ///< the lock could not be taken
  busy,     ///< another process held the lock for longer than the writer would wait
  refused,  ///< the log is not one matchup reads or writes: UTF-16, or no regular file
};

struct LogStatus {
  LogFailure failure = LogFailure::none;
  int system_error = 0;  ///< an errno value (Windows errors mapped onto them); 0: none given
  bool ok() const { return failure == LogFailure::none; }
  explicit operator bool() const { return ok(); }
  bool operator==(const LogStatus&) const = default;
};

inline constexpr LogStatus LOG_OK{};

/// What a log operation gives back: its value and how it went, the failure taken at the call
/// that failed. Where the status is a failure, the value means only what the operation says it
/// does then.
template <class T>
struct LogResult {
  T value{};
  LogStatus status;
  bool ok() const { return status.ok(); }
  explicit operator bool() const { return ok(); }
  const T& operator*() const { return value; }
  const T* operator->() const { return &value; }
  bool operator==(const LogResult&) const = default;
};

/// The system's reason for `system_error`, in ASCII, as the C library says it in the C locale;
/// empty for 0, and "error N" for a number the table below does not hold.
std::string system_reason(int system_error);
