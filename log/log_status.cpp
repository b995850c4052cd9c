// The reasons are a table of this program's own, not strerror: the C library's words differ
// between glibc and the Windows runtime, and strerror follows the locale, so a message would read
// differently on each. The words are glibc's in the C locale (a test holds them to that).
#include "log/log_status.h"

#include <array>
#include <cerrno>
#include <string_view>

namespace {

struct Reason {
  int error;
  std::string_view words;
};

constexpr std::array REASONS = {
    Reason{EPERM, "Operation not permitted"},
    Reason{ENOENT, "No such file or directory"},
    Reason{EINTR, "Interrupted system call"},
    Reason{EIO, "Input/output error"},
    Reason{ENXIO, "No such device or address"},
    Reason{EBADF, "Bad file descriptor"},
    Reason{EAGAIN, "Resource temporarily unavailable"},
    Reason{ENOMEM, "Cannot allocate memory"},
    Reason{EACCES, "Permission denied"},
    Reason{EBUSY, "Device or resource busy"},
    Reason{EEXIST, "File exists"},
    Reason{ENODEV, "No such device"},
    Reason{ENOTDIR, "Not a directory"},
    Reason{EISDIR, "Is a directory"},
    Reason{EINVAL, "Invalid argument"},
    Reason{ENFILE, "Too many open files in system"},
    Reason{EMFILE, "Too many open files"},
    Reason{EFBIG, "File too large"},
    Reason{ENOSPC, "No space left on device"},
    Reason{EROFS, "Read-only file system"},
    Reason{EDEADLK, "Resource deadlock avoided"},
    Reason{ENAMETOOLONG, "File name too long"},
    Reason{ENOLCK, "No locks available"},
#ifdef ELOOP
    Reason{ELOOP, "Too many levels of symbolic links"},
#endif
#ifdef EDQUOT
    Reason{EDQUOT, "Disk quota exceeded"},
#endif
#ifdef ESTALE
    Reason{ESTALE, "Stale file handle"},
#endif
};

}  // namespace

std::string system_reason(int system_error) {
  if (system_error == 0) return {};
  for (const Reason& reason : REASONS) {
    if (reason.error == system_error) return std::string(reason.words);
  }
  return "error " + std::to_string(system_error);
}
