#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "log/file.h"

bool file_open_append(const char* path, FileHandle& file) {
  file.fd =
      _open(path, _O_RDWR | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  return file.fd >= 0;
}

void file_close(FileHandle& file) {
  if (file.fd >= 0) _close(file.fd);
  file.fd = -1;
}

std::int64_t file_read_at(FileHandle file, std::int64_t offset, std::span<char> into) {
  // The CRT has no positioned read; seeking is harmless since every write seeks to the end.
  if (_lseeki64(file.fd, offset, SEEK_SET) < 0) return -1;
  const unsigned chunk =
      into.size() > 0x40000000u ? 0x40000000u : static_cast<unsigned>(into.size());
  return _read(file.fd, into.data(), chunk);
}

std::int64_t file_size(FileHandle file) {
  struct _stat64 st;
  return _fstat64(file.fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool file_append(FileHandle file, std::string_view bytes) {
  return _write(file.fd, bytes.data(), static_cast<unsigned>(bytes.size())) ==
         static_cast<int>(bytes.size());
}

namespace {

// A byte range far past any real log: locking it blocks no read or write of the data itself.
OVERLAPPED lock_range() {
  OVERLAPPED range{};
  range.OffsetHigh = 0x7fffffff;
  return range;
}

}  // namespace

bool file_lock(FileHandle file) {
  OVERLAPPED range = lock_range();
  return LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(file.fd)), LOCKFILE_EXCLUSIVE_LOCK, 0,
                    1, 0, &range) != 0;
}

void file_unlock(FileHandle file) {
  OVERLAPPED range = lock_range();
  UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(file.fd)), 0, 1, 0, &range);
}

bool file_sync(FileHandle file) { return _commit(file.fd) == 0; }

bool file_truncate(FileHandle file, std::int64_t size) { return _chsize_s(file.fd, size) == 0; }
