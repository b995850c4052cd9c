#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "log/file.h"

bool file_open_append(const char* path, FileHandle& file) {
  // Past a file size limit the kernel would kill us with SIGXFSZ in the middle of an append; we
  // want the failed write back so we can undo it and say so.
  signal(SIGXFSZ, SIG_IGN);
  file.fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  return file.fd >= 0;
}

void file_close(FileHandle& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
}

std::int64_t file_read_at(FileHandle file, std::int64_t offset, std::span<char> into) {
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

bool file_lock(FileHandle file) {
  int r;
  do {
    r = flock(file.fd, LOCK_EX);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

void file_unlock(FileHandle file) { flock(file.fd, LOCK_UN); }

bool file_sync(FileHandle file) { return fsync(file.fd) == 0; }

bool file_truncate(FileHandle file, std::int64_t size) {
  return ftruncate(file.fd, static_cast<off_t>(size)) == 0;
}
