#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "log/file.h"

namespace {

int open_retrying(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A new name is durable only once the folder that holds it is.
void sync_folder_of(const char* path) {
  std::string folder = path;
  const std::size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  const int fd = open_retrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

FileAccess file_open(const char* path, bool create, FileHandle& file) {
  // Past a file size limit the kernel would kill us with SIGXFSZ in the middle of an append; we
  // want the failed write back so we can undo it and say so.
  signal(SIGXFSZ, SIG_IGN);
  // Non-blocking, so that a pipe by that name cannot hang the open; only a regular file is kept.
  constexpr int COMMON = O_APPEND | O_CLOEXEC | O_NONBLOCK;
  FileAccess access = FileAccess::read_write;
  bool created = false;
  file.fd = open_retrying(path, O_RDWR | COMMON);
  if (file.fd < 0 && errno == ENOENT) {
    if (!create) return FileAccess::missing;
    file.fd = open_retrying(path, O_RDWR | O_CREAT | O_EXCL | COMMON);
    created = file.fd >= 0;
    // Another copy may have created it a moment ago.
    if (file.fd < 0 && errno == EEXIST) file.fd = open_retrying(path, O_RDWR | COMMON);
  }
  if (file.fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    access = FileAccess::read_only;
    file.fd = open_retrying(path, O_RDONLY | COMMON);
  }
  if (file.fd < 0) return FileAccess::refused;
  struct stat st;
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    file_close(file);
    return FileAccess::refused;
  }
  fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
  if (created) sync_folder_of(path);
  return access;
}

void file_close(FileHandle& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
}

bool file_identity(FileHandle file, FileIdentity& identity) {
  struct stat st;
  if (fstat(file.fd, &st) != 0) return false;
  identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

bool path_identity(const char* path, FileIdentity& identity) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

std::int64_t file_read_at(FileHandle file, std::int64_t offset, std::span<char> into) {
  if (offset + static_cast<std::int64_t>(into.size()) > file.failing_reads_from) {
    errno = EIO;
    return -1;
  }
  ssize_t n;
  do {
    n = pread(file.fd, into.data(), into.size(), static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n;
}

std::int64_t file_size(FileHandle file) {
  struct stat st;
  return fstat(file.fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool file_append(FileHandle file, std::string_view bytes) {
  ssize_t n;
  do {
    n = write(file.fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(bytes.size());
}

namespace {

// A record lock of the open file description, not of the process: it conflicts with the Windows
// build's lock under Wine (a POSIX record lock held by Wine's server), with another copy's, and
// with a second open of the log in this process, and goes only when this descriptor is closed.
// flock would be seen by none of Wine's locks.
bool set_lock(int fd, short type, int command) {
  struct flock range{};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(LOCK_OFFSET);
  range.l_len = static_cast<off_t>(LOCK_LENGTH);
  int r;
  do {
    r = fcntl(fd, command, &range);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

}  // namespace

bool file_lock(FileHandle file) { return set_lock(file.fd, F_WRLCK, F_OFD_SETLKW); }

void file_unlock(FileHandle file) { set_lock(file.fd, F_UNLCK, F_OFD_SETLK); }

// A signal caught while the disk works is no failure of the disk: only its own error is.
bool file_sync(FileHandle file) {
  int r;
  do {
    r = fsync(file.fd);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool file_truncate(FileHandle file, std::int64_t size) {
  int r;
  do {
    r = ftruncate(file.fd, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool file_write_whole(const char* path, std::string_view bytes) {
  int fd;
  do {
    fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool written = true;
  while (written && !bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return close(fd) == 0 && written;
}
