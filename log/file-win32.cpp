#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "log/file.h"

namespace {

// Paths are UTF-8, as the command line's words are; the ANSI calls would lose every character
// outside the ANSI code page, so files are opened by the UTF-16 form.
std::wstring wide_path(const char* path) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring out(static_cast<std::size_t>(size - 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, -1, out.data(), size);
  return out;
}

int open_file(const char* path, int flags) {
  return _wopen(wide_path(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool identity_of(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity = {info.dwVolumeSerialNumber,
              (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

}  // namespace

// A new name needs no folder sync here: the file system commits it with the file.
FileAccess file_open(const char* path, bool create, FileHandle& file) {
  FileAccess access = FileAccess::read_write;
  file.fd = open_file(path, _O_RDWR | _O_APPEND);
  if (file.fd < 0 && errno == ENOENT) {
    if (!create) return FileAccess::missing;
    file.fd = open_file(path, _O_RDWR | _O_APPEND | _O_CREAT);
  }
  if (file.fd < 0 && errno == EACCES) {
    access = FileAccess::read_only;
    file.fd = open_file(path, _O_RDONLY);
  }
  if (file.fd < 0) return FileAccess::refused;
  struct _stat64 st;
  if (_fstat64(file.fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    file_close(file);
    return FileAccess::refused;
  }
  return access;
}

void file_close(FileHandle& file) {
  if (file.fd >= 0) _close(file.fd);
  file.fd = -1;
}

bool file_identity(FileHandle file, FileIdentity& identity) {
  return identity_of(reinterpret_cast<HANDLE>(_get_osfhandle(file.fd)), identity);
}

bool path_identity(const char* path, FileIdentity& identity) {
  const HANDLE handle = CreateFileW(wide_path(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = identity_of(handle, identity);
  CloseHandle(handle);
  return known;
}

std::int64_t file_read_at(FileHandle file, std::int64_t offset, std::span<char> into) {
  if (offset + static_cast<std::int64_t>(into.size()) > file.failing_reads_from) return -1;
  // The CRT has no positioned read, and a seek followed by a read would let two threads reading
  // parts of the log at once each read at the other's place. ReadFile takes the offset with the
  // call; that it also moves the file pointer is harmless, since every write seeks to the end.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  const DWORD chunk =
      into.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(into.size());
  DWORD read = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(file.fd)), into.data(), chunk, &read, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<std::int64_t>(read);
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

bool file_write_whole(const char* path, std::string_view bytes) {
  const int fd = open_file(path, _O_WRONLY | _O_CREAT | _O_TRUNC);
  if (fd < 0) return false;
  bool written = true;
  while (written && !bytes.empty()) {
    const int n = _write(fd, bytes.data(),
                         static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1 << 30)));
    written = n > 0;
    if (written) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return _close(fd) == 0 && written;
}
