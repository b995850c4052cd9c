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

namespace {

// Opens a file or a folder (backup semantics) for asking about it alone.
HANDLE open_to_ask(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool wide_identity(const std::wstring& path, FileIdentity& identity) {
  const HANDLE handle = open_to_ask(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = identity_of(handle, identity);
  CloseHandle(handle);
  return known;
}

struct Split {
  std::wstring folder;
  std::wstring name;
};

Split split_path(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/:");
  if (slash == std::wstring::npos) return {L".", path};
  // "C:" alone is the current folder of that drive, and "C:\\" (like "\\") the root.
  const std::size_t folder_end = slash == 0 || path[slash] == L':' ? slash + 1 : slash;
  return {path.substr(0, folder_end), path.substr(slash + 1)};
}

}  // namespace

bool path_identity(const char* path, FileIdentity& identity) {
  return wide_identity(wide_path(path), identity);
}

// Names are compared as the file system compares them: without regard to case.
bool same_file(const char* a, const char* b) {
  FileIdentity at_a;
  FileIdentity at_b;
  const bool a_exists = path_identity(a, at_a);
  const bool b_exists = path_identity(b, at_b);
  if (a_exists || b_exists) return a_exists && b_exists && at_a == at_b;
  const Split in_a = split_path(wide_path(a));
  const Split in_b = split_path(wide_path(b));
  return CompareStringOrdinal(in_a.name.c_str(), -1, in_b.name.c_str(), -1, TRUE) == CSTR_EQUAL &&
         wide_identity(in_a.folder, at_a) && wide_identity(in_b.folder, at_b) && at_a == at_b;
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
  if (read > 0 && file.bytes_read) *file.bytes_read += read;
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

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const int n = _write(fd, bytes.data(),
                         static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1 << 30)));
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool output_file_open(const char* path, OutputFile& out) {
  out = {};
  out.target = path;
  const std::wstring target = wide_path(path);
  // A device (NUL, CON) or a pipe cannot be replaced; nor can a name beside it be made, since
  // "NUL.anything" is the device again.
  const HANDLE existing = open_to_ask(target);
  if (existing != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(existing);
    BY_HANDLE_FILE_INFORMATION info;
    const bool folder = GetFileInformationByHandle(existing, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(existing);
    if (folder) return false;
    if (type != FILE_TYPE_DISK) {
      out.file.fd = open_file(path, _O_WRONLY | _O_TRUNC);
      return out.file.fd >= 0;
    }
  }
  // The new file beside the target, so that the rename stays within one volume; named for this
  // process, and made anew, so that it is never one left by another run.
  for (int attempt = 0; attempt < 100 && out.file.fd < 0; ++attempt) {
    out.temporary = out.target + "." + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(attempt) + ".tmp";
    out.file.fd = open_file(out.temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL);
    if (out.file.fd < 0 && errno != EEXIST) break;
  }
  return out.file.fd >= 0;
}

bool output_file_write(OutputFile& out, std::string_view bytes) {
  if (!out.failed && !write_all(out.file.fd, bytes)) out.failed = true;
  return !out.failed;
}

bool output_file_commit(OutputFile& out) {
  if (out.temporary.empty()) {
    const bool closed = _close(out.file.fd) == 0;
    out.file.fd = -1;
    return closed && !out.failed;
  }
  if (out.failed || _commit(out.file.fd) != 0) {
    output_file_discard(out);
    return false;
  }
  const bool closed = _close(out.file.fd) == 0;
  out.file.fd = -1;
  if (!closed || !MoveFileExW(wide_path(out.temporary.c_str()).c_str(), wide_path(out.target.c_str()).c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    output_file_discard(out);
    return false;
  }
  out.temporary.clear();
  return true;
}

void output_file_discard(OutputFile& out) {
  file_close(out.file);
  if (!out.temporary.empty()) _wunlink(wide_path(out.temporary.c_str()).c_str());
  out.temporary.clear();
}
