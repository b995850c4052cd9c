// The system calls the log layer's tests make fail, or watch, on the way to the real calls.
#include "tests/failing_calls.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

// Each replacement call consults these globals, then either sets errno and returns -1 or hands its
// arguments to the kernel through syscall, since the plain name would lead back into the
// replacement. The two countdowns disarm themselves at zero; the other failures last until their
// variable is cleared.
int folder_syncs = 0;

WatchedSyncs watched;
int failing_truncate = 0;
int failing_write = 0;
int writes_before_failure = 0;

extern "C" int fsync(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) ++folder_syncs;
    if (watched.watching && st.st_dev == watched.device && st.st_ino == watched.inode) {
      // Noted before the outcome is decided, so a sync made to fail leaves its size too.
      watched.sizes.push_back(st.st_size);
      if (watched.failing != 0) {
        errno = watched.failing;
        return -1;
      }
    }
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}
extern "C" int ftruncate(int fd, off_t size) {
  if (failing_truncate != 0) {
    errno = failing_truncate;
    return -1;
  }
  return static_cast<int>(syscall(SYS_ftruncate, fd, size));
}
// Only into a regular file: the test's own output goes on.
extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
  struct stat st;
  if (failing_write != 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    errno = failing_write;
    return -1;
  }
  // The decrement comes last, so writes to a pipe or terminal don't use it up. From 2, the first
  // file write leaves 1 and goes through, the second reaches 0 and fails.
  if (writes_before_failure > 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      --writes_before_failure == 0) {
    errno = ENOSPC;
    return -1;
  }
  return syscall(SYS_write, fd, bytes, size);
}

int reads_before_failure = 0;
extern "C" ssize_t pread(int fd, void* into, size_t size, off_t offset) {
  // Counts reads on any descriptor, with no check for a regular file; 1 fails the very next one.
  if (reads_before_failure > 0 && --reads_before_failure == 0) {
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(syscall(SYS_pread64, fd, into, size, offset));
}
