#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "log/file.h"
#include "log/platform_file.h"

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

HANDLE os_handle(FileHandle file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file.fd)); }

bool identity_of(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity = {info.dwVolumeSerialNumber,
              (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

// Appending without write access: every write lands at the end of the file as it is at that
// moment, in one step, wherever the file pointer is; a seek to the end and a write after it
// would let another writer's line land between the two. Shared as the C runtime's own open
// shares a file.
constexpr DWORD APPEND_ACCESS = GENERIC_READ | FILE_APPEND_DATA;
constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;

HANDLE open_handle(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags = 0) {
  return CreateFileW(path.c_str(), access, SHARING, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

bool not_found(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The errors the C runtime took for "no permission", where reading may still be allowed.
bool not_permitted(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_WRITE_PROTECT;
}

// The system's error of the call that just failed, as the errno value the C runtime gives it,
// where the log layer reads every failure's reason; false, for the failing call to return.
bool failed_with_last_error() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_WRITE_PROTECT:
      errno = EROFS;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_INVALID_HANDLE:
      errno = EBADF;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      errno = ENOMEM;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      errno = ENAMETOOLONG;
      break;
    case ERROR_TOO_MANY_OPEN_FILES:
      errno = EMFILE;
      break;
    default:
      errno = EIO;
      break;
  }
  return false;
}

}  // namespace

namespace {

// `flags` FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is then refused.
std::optional<FileAccess> open_regular(const char* path, bool create, DWORD flags,
                                       FileHandle& file) {
  const std::wstring wide = wide_path(path);
  FileAccess access = FileAccess::read_write;
  HANDLE handle = open_handle(wide, APPEND_ACCESS, OPEN_EXISTING, flags);
  if (handle == INVALID_HANDLE_VALUE && not_found(GetLastError())) {
    if (!create) return FileAccess::missing;
    handle = open_handle(wide, APPEND_ACCESS, OPEN_ALWAYS, flags);
  }
  if (handle == INVALID_HANDLE_VALUE && not_permitted(GetLastError())) {
    failed_with_last_error();  // why it cannot be written, kept for the writers to tell
    access = FileAccess::read_only;
    handle = open_handle(wide, GENERIC_READ, OPEN_EXISTING, flags);
  }
  if (handle != INVALID_HANDLE_VALUE && flags != 0) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      CloseHandle(handle);
      errno = ELOOP;
      return std::nullopt;
    }
  }
  if (handle == INVALID_HANDLE_VALUE) {
    failed_with_last_error();
    // Windows denies access to a folder opened as a file; the reason is that it is a folder.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      errno = EISDIR;
    }
    return std::nullopt;
  }
  file.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                            _O_BINARY | (access == FileAccess::read_only ? _O_RDONLY : 0));
  if (file.fd < 0) {
    CloseHandle(handle);
    return std::nullopt;
  }
  struct _stat64 st;
  if (_fstat64(file.fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    file_close(file);
    errno = 0;  // no failure of the system's: the name is no regular file
    return std::nullopt;
  }
  return access;
}

}  // namespace

// A new name needs no folder sync here: the file system commits it with the file.
std::optional<FileAccess> platform::file_open(const char* path, bool create, FileHandle& file) {
  return open_regular(path, create, 0, file);
}

std::optional<FileAccess> platform::file_open_beside(const char* path, bool create,
                                                     FileHandle& file) {
  return open_regular(path, create, FILE_FLAG_OPEN_REPARSE_POINT, file);
}

void file_close(FileHandle& file) {
  if (file.fd >= 0) _close(file.fd);
  file.fd = -1;
}

bool file_identity(FileHandle file, FileIdentity& identity) {
  return identity_of(os_handle(file), identity);
}

bool platform::file_state(FileHandle file, FileState& state) {
  const HANDLE handle = os_handle(file);
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    return failed_with_last_error();
  }
  const auto join = [](DWORD high, DWORD low) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
  };
  // From 100 ns steps since 1601 to nanoseconds since 1970; a time the file system does not keep
  // (0) stays 0.
  const auto nanoseconds = [](std::int64_t steps) {
    constexpr std::int64_t STEPS_BEFORE_1970 = 116444736000000000;
    return steps == 0 ? 0 : (steps - STEPS_BEFORE_1970) * 100;
  };
  state = {
      {info.dwVolumeSerialNumber,
       static_cast<std::uint64_t>(join(info.nFileIndexHigh, info.nFileIndexLow))},
      join(info.nFileSizeHigh, info.nFileSizeLow),
      nanoseconds(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
      nanoseconds(basic.ChangeTime.QuadPart)};
  return true;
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

std::int64_t platform::file_read_at(FileHandle file, std::int64_t offset, std::span<char> into) {
  if (offset + static_cast<std::int64_t>(into.size()) > file.failing_reads_from) {
    errno = EIO;
    return -1;
  }
  // The CRT has no positioned read, and a seek followed by a read would let two threads reading
  // parts of the log at once each read at the other's place. ReadFile takes the offset with the
  // call; that it also moves the file pointer is harmless, since every append goes to the end.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  const DWORD chunk = into.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(into.size());
  DWORD read = 0;
  if (!ReadFile(os_handle(file), into.data(), chunk, &read, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    failed_with_last_error();
    return -1;
  }
  if (read > 0 && file.bytes_read) *file.bytes_read += read;
  return static_cast<std::int64_t>(read);
}

std::int64_t platform::file_size(FileHandle file) {
  struct _stat64 st;
  return _fstat64(file.fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// Straight to WriteFile: the C runtime's write would seek to the end first on a descriptor it
// opened for appending, and split a line it converts; neither has any place here.
bool platform::file_append(FileHandle file, std::string_view bytes) {
  if (bytes.size() > 0xffffffffu) {
    errno = EFBIG;
    return false;
  }
  DWORD written = 0;
  if (!WriteFile(os_handle(file), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                 nullptr)) {
    return failed_with_last_error();
  }
  if (written == bytes.size()) return true;
  errno = ENOSPC;  // a short write to a file is a full disk's
  return false;
}

namespace {

OVERLAPPED lock_range() {
  OVERLAPPED range{};
  range.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(LOCK_OFFSET));
  range.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(LOCK_OFFSET) >> 32);
  return range;
}

}  // namespace

bool platform::file_lock(FileHandle file) {
  OVERLAPPED range = lock_range();
  return LockFileEx(os_handle(file), LOCKFILE_EXCLUSIVE_LOCK, 0, LOCK_LENGTH, 0, &range) != 0 ||
         failed_with_last_error();
}

void file_unlock(FileHandle file) {
  OVERLAPPED range = lock_range();
  UnlockFileEx(os_handle(file), 0, LOCK_LENGTH, 0, &range);
}

bool platform::file_try_lock(FileHandle file) {
  OVERLAPPED range = lock_range();
  if (LockFileEx(os_handle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                 LOCK_LENGTH, 0, &range) != 0) {
    return true;
  }
  if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) {
    errno = EAGAIN;
    return false;
  }
  return failed_with_last_error();
}

bool platform::file_sync(FileHandle file) {
  return FlushFileBuffers(os_handle(file)) != 0 || failed_with_last_error();
}

// The log's own handle may only append, so the cut takes a second handle with write access.
// Reopened from the handle rather than from the path, it is the very file the lock is on, even
// if another file has taken the name meanwhile.
bool platform::file_truncate(FileHandle file, std::int64_t size) {
  const HANDLE writer = ReOpenFile(os_handle(file), GENERIC_WRITE, SHARING, 0);
  if (writer == INVALID_HANDLE_VALUE) return failed_with_last_error();
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  const bool cut = SetFileInformationByHandle(writer, FileEndOfFileInfo, &end, sizeof end) != 0 ||
                   failed_with_last_error();
  return CloseHandle(writer) != 0 && cut;
}

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const int n = _write(fd, bytes.data(),
                         static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1 << 30)));
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;  // a file that takes nothing more is on a full disk
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Counts the temporaries this process makes, so that two made at once never share a name.
std::atomic<unsigned> temporaries_made{0};

LogStatus failed_after(OutputFile& out, LogFailure kind) {
  out.status = {kind, errno};
  output_file_discard(out);
  return out.status;
}

// A new file that no name led to before: CREATE_NEW fails on any name that is there, a link
// (even one leading nowhere) included, so nothing planted there is ever written through.
int create_new(const std::string& path) {
  const HANDLE handle = CreateFileW(wide_path(path.c_str()).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    failed_with_last_error();
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

}  // namespace

// A symbolic link (a reparse point) named by -o is replaced itself, as MoveFileEx replaces it.
LogStatus output_file_open(const char* path, ReplaceRule rule, OutputFile& out) {
  out = {};
  out.target = path;
  const std::wstring target = wide_path(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && !not_found(GetLastError())) {
    failed_with_last_error();
    return out.status = {LogFailure::open, errno};
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (rule != ReplaceRule::as_named && folder) return out.status = {LogFailure::refused, 0};
    // A reparse point where a private file goes is replaced itself, as MoveFileEx replaces it.
    if (rule == ReplaceRule::regular_only && link) return out.status = {LogFailure::refused, 0};
    if (folder) return out.status = {LogFailure::open, EISDIR};
  }
  // A device (NUL, CON) or a pipe cannot be replaced; nor can a name beside it be made, since
  // "NUL.anything" is the device again.
  const HANDLE existing = open_to_ask(target);
  if (existing != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(existing);
    CloseHandle(existing);
    if (type != FILE_TYPE_DISK) {
      if (rule != ReplaceRule::as_named) return out.status = {LogFailure::refused, 0};
      out.file.fd = open_file(path, _O_WRONLY | _O_TRUNC);
      if (out.file.fd < 0) out.status = {LogFailure::open, errno};
      return out.status;
    }
  }
  // Beside the target, so that the rename stays within one volume; one name taken by another
  // process or an earlier run makes the next be tried.
  for (int attempt = 0; attempt < 100 && out.file.fd < 0; ++attempt) {
    out.temporary = out.target + "." + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(temporaries_made++) + ".tmp";
    out.file.fd = create_new(out.temporary);
    if (out.file.fd < 0 && errno != EEXIST) break;
  }
  if (out.file.fd < 0) {
    out.status = {LogFailure::open, errno};
    out.temporary.clear();
  }
  return out.status;
}

LogStatus output_file_write(OutputFile& out, std::string_view bytes) {
  if (out.status && !write_all(out.file.fd, bytes)) out.status = {LogFailure::write, errno};
  return out.status;
}

// MOVEFILE_WRITE_THROUGH returns once the new name is on the disk: the folder's sync.
LogStatus output_file_commit(OutputFile& out) {
  if (!out.status) {
    output_file_discard(out);
    return out.status;
  }
  if (out.temporary.empty()) {
    if (_close(out.file.fd) != 0) out.status = {LogFailure::write, errno};
    out.file.fd = -1;
    return out.status;
  }
  if (!platform::file_sync(out.file)) return failed_after(out, LogFailure::sync);
  const bool closed = _close(out.file.fd) == 0;
  out.file.fd = -1;
  if (!closed) return failed_after(out, LogFailure::write);
  // Fails while another program holds the old file open without letting it be deleted, as a
  // reader of the text files may: the caller tries again later.
  if (!MoveFileExW(wide_path(out.temporary.c_str()).c_str(), wide_path(out.target.c_str()).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failed_with_last_error();
    return failed_after(out, LogFailure::write);
  }
  out.temporary.clear();
  return out.status;
}

void output_file_discard(OutputFile& out) {
  file_close(out.file);
  if (!out.temporary.empty()) _wunlink(wide_path(out.temporary.c_str()).c_str());
  out.temporary.clear();
}

LogStatus make_folder(const char* path) {
  const std::wstring wide = wide_path(path);
  if (CreateDirectoryW(wide.c_str(), nullptr)) return LOG_OK;
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
    failed_with_last_error();
    return {LogFailure::open, errno};
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return LOG_OK;
  }
  return {LogFailure::open, ENOTDIR};
}

LogStatus make_private_folder(const char* path) { return make_folder(path); }

// The user's profile (where %APPDATA% is) lets no other user in already: only what is planted
// there (a reparse point, a folder, a device) is refused.
PrivateRead read_private_file(const char* path, std::size_t most, std::string& bytes) {
  bytes.clear();
  const std::wstring wide = wide_path(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (not_found(GetLastError())) return PrivateRead::missing;
    failed_with_last_error();
    return PrivateRead::failed;
  }
  if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
    return PrivateRead::not_regular;
  }
  const int fd = open_file(path, _O_RDONLY);
  if (fd < 0) return PrivateRead::failed;
  PrivateRead found = PrivateRead::read;
  bytes.resize(most + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const int n = _read(fd, bytes.data() + got, static_cast<unsigned>(bytes.size() - got));
    if (n < 0) {
      found = PrivateRead::failed;
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  if (found == PrivateRead::read && got > most) found = PrivateRead::too_large;
  const int saved = errno;
  _close(fd);
  errno = saved;
  if (found != PrivateRead::read) bytes.clear();
  return found;
}
