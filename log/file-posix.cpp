#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "log/file.h"
#include "log/platform_file.h"

namespace {

// The failure of the system call that just returned, with the reason it left.
LogStatus system_failure(LogFailure kind) { return {kind, errno}; }

int open_retrying(const char* path, int flags, mode_t mode = 0666) {
  int fd;
  do {
    fd = open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A new name is durable only once the folder that holds it is. A file system that cannot sync
// a folder (EINVAL) keeps its names by other means; any other failure is the disk's.
bool sync_folder_of(const char* path) {
  std::string folder = path;
  const std::size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  const int fd = open_retrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int r;
  do {
    r = fsync(fd);
  } while (r != 0 && errno == EINTR);
  const int error = errno;
  close(fd);
  errno = error;
  return r == 0 || error == EINVAL;
}

}  // namespace

namespace {

std::optional<FileAccess> open_regular(const char* path, bool create, int extra_flags,
                                       FileHandle& file) {
  // Past a file size limit the kernel would kill us with SIGXFSZ in the middle of an append; we
  // want the failed write back so we can undo it and say so.
  signal(SIGXFSZ, SIG_IGN);
  // Non-blocking, so that a pipe by that name cannot hang the open; only a regular file is kept.
  const int COMMON = O_APPEND | O_CLOEXEC | O_NONBLOCK | extra_flags;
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
  if (file.fd < 0) return std::nullopt;
  struct stat st;
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    file_close(file);
    errno = 0;  // no failure of the system's: the name is no regular file
    return std::nullopt;
  }
  fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
  if (created) sync_folder_of(path);
  return access;
}

}  // namespace

std::optional<FileAccess> platform::file_open(const char* path, bool create, FileHandle& file) {
  return open_regular(path, create, 0, file);
}

std::optional<FileAccess> platform::file_open_beside(const char* path, bool create,
                                                     FileHandle& file) {
  return open_regular(path, create, O_NOFOLLOW, file);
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

bool platform::file_state(FileHandle file, FileState& state) {
  struct stat st;
  if (fstat(file.fd, &st) != 0) return false;
  const auto nanoseconds = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  state = {{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
           static_cast<std::int64_t>(st.st_size),
           nanoseconds(st.st_mtim),
           nanoseconds(st.st_ctim)};
  return true;
}

bool path_identity(const char* path, FileIdentity& identity) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

namespace {

struct Split {
  std::string folder;
  std::string name;
};

Split split_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  return {slash == 0 ? "/" : std::string(path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

}  // namespace

bool same_file(const char* a, const char* b) {
  FileIdentity at_a;
  FileIdentity at_b;
  const bool a_exists = path_identity(a, at_a);
  const bool b_exists = path_identity(b, at_b);
  if (a_exists || b_exists) return a_exists && b_exists && at_a == at_b;
  const Split in_a = split_path(a);
  const Split in_b = split_path(b);
  return in_a.name == in_b.name && path_identity(in_a.folder.c_str(), at_a) &&
         path_identity(in_b.folder.c_str(), at_b) && at_a == at_b;
}

std::int64_t platform::file_read_at(FileHandle file, std::int64_t offset, std::span<char> into) {
  if (offset + static_cast<std::int64_t>(into.size()) > file.failing_reads_from) {
    errno = EIO;
    return -1;
  }
  ssize_t n;
  do {
    n = pread(file.fd, into.data(), into.size(), static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  if (n > 0 && file.bytes_read) *file.bytes_read += n;
  return n;
}

std::int64_t platform::file_size(FileHandle file) {
  struct stat st;
  return fstat(file.fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool platform::file_append(FileHandle file, std::string_view bytes) {
  ssize_t n;
  do {
    n = write(file.fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(bytes.size())) return true;
  if (n >= 0) errno = ENOSPC;  // a short write to a file is a full disk's, or a size limit's
  return false;
}

namespace {

// A record lock of the open file description, not of the process: it conflicts with the Windows
// build's lock under Wine (a POSIX record lock held by Wine's server), with another copy's, and
// with a second open of the log in this process, and goes only when this descriptor is closed.
// flock would be seen by none of Wine's locks.
bool set_lock(int fd, short type, int command) {
  struct flock range {};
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

bool platform::file_lock(FileHandle file) { return set_lock(file.fd, F_WRLCK, F_OFD_SETLKW); }

void file_unlock(FileHandle file) { set_lock(file.fd, F_UNLCK, F_OFD_SETLK); }

bool platform::file_try_lock(FileHandle file) {
  if (set_lock(file.fd, F_WRLCK, F_OFD_SETLK)) return true;
  if (errno == EACCES) errno = EAGAIN;  // what some systems say for a lock held elsewhere
  return false;
}

// A signal caught while the disk works is no failure of the disk: only its own error is.
bool platform::file_sync(FileHandle file) {
  int r;
  do {
    r = fsync(file.fd);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool platform::file_truncate(FileHandle file, std::int64_t size) {
  int r;
  do {
    r = ftruncate(file.fd, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

namespace {

// Every byte, over as many calls as the system takes; false at the first that fails.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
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
  out.status = system_failure(kind);
  output_file_discard(out);
  return out.status;
}

LogStatus refused(OutputFile& out) {
  out.status = {LogFailure::refused, 0};
  return out.status;
}

}  // namespace

LogStatus output_file_open(const char* path, ReplaceRule rule, OutputFile& out) {
  // Past a file size limit the write should fail and say so, not kill us with the file half
  // written.
  signal(SIGXFSZ, SIG_IGN);
  out = {};
  out.target = path;
  struct stat st;
  bool exists = lstat(path, &st) == 0;
  if (!exists && errno != ENOENT) return out.status = system_failure(LogFailure::open);
  // A link where a private file goes is replaced itself: rename never writes through it.
  if (exists && rule == ReplaceRule::private_only && S_ISLNK(st.st_mode)) exists = false;
  if (exists && rule != ReplaceRule::as_named && !S_ISREG(st.st_mode)) return refused(out);
  if (exists && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved)) out.target = resolved;
    exists = stat(out.target.c_str(), &st) == 0;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    out.file.fd = open_retrying(out.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out.file.fd < 0) out.status = system_failure(LogFailure::open);
    return out.status;
  }
  // Beside the target, so that the rename stays within one file system. O_EXCL makes it anew
  // and, with O_NOFOLLOW, never through a link planted under the name; one taken by another
  // process or an earlier run makes the next name be tried.
  for (int attempt = 0; attempt < 100 && out.file.fd < 0; ++attempt) {
    out.temporary = out.target + "." + std::to_string(getpid()) + "-" +
                    std::to_string(temporaries_made++) + ".tmp";
    out.file.fd =
        open_retrying(out.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      rule == ReplaceRule::private_only ? 0600 : 0666);
    if (out.file.fd < 0 && errno != EEXIST) break;
  }
  if (out.file.fd < 0) {
    out.status = system_failure(LogFailure::open);
    out.temporary.clear();
    return out.status;
  }
  // A file replaced keeps who may read it.
  if (exists && rule != ReplaceRule::private_only) fchmod(out.file.fd, st.st_mode & 07777);
  return out.status;
}

LogStatus output_file_write(OutputFile& out, std::string_view bytes) {
  if (out.status && !write_all(out.file.fd, bytes)) out.status = system_failure(LogFailure::write);
  return out.status;
}

LogStatus output_file_commit(OutputFile& out) {
  if (!out.status) {
    output_file_discard(out);
    return out.status;
  }
  if (out.temporary.empty()) {
    const bool closed = close(out.file.fd) == 0;
    if (!closed) out.status = system_failure(LogFailure::write);
    out.file.fd = -1;
    return out.status;
  }
  if (!platform::file_sync(out.file)) return failed_after(out, LogFailure::sync);
  const bool closed = close(out.file.fd) == 0;
  out.file.fd = -1;
  if (!closed || rename(out.temporary.c_str(), out.target.c_str()) != 0) {
    return failed_after(out, LogFailure::write);
  }
  out.temporary.clear();
  if (!sync_folder_of(out.target.c_str())) out.status = system_failure(LogFailure::sync);
  return out.status;
}

void output_file_discard(OutputFile& out) {
  file_close(out.file);
  if (!out.temporary.empty()) unlink(out.temporary.c_str());
  out.temporary.clear();
}

namespace {

LogStatus make_folder_with(const char* path, mode_t mode) {
  if (mkdir(path, mode) == 0) {
    sync_folder_of(path);
    return LOG_OK;
  }
  if (errno != EEXIST) return system_failure(LogFailure::open);
  struct stat st;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return LOG_OK;
  return {LogFailure::open, ENOTDIR};
}

}  // namespace

LogStatus make_folder(const char* path) { return make_folder_with(path, 0777); }
LogStatus make_private_folder(const char* path) { return make_folder_with(path, 0700); }

PrivateRead read_private_file(const char* path, std::size_t most, std::string& bytes) {
  bytes.clear();
  // O_NOFOLLOW refuses a link by the name itself; O_NONBLOCK keeps a planted pipe from holding
  // the start up before fstat tells it for what it is.
  const int fd = open_retrying(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return PrivateRead::missing;
    if (errno == ELOOP) return PrivateRead::not_regular;
    return PrivateRead::failed;
  }
  struct stat st;
  PrivateRead found = PrivateRead::read;
  if (fstat(fd, &st) != 0) {
    found = PrivateRead::failed;
  } else if (!S_ISREG(st.st_mode)) {
    found = PrivateRead::not_regular;
  } else if ((st.st_mode & 077) != 0) {
    found = PrivateRead::others_may_read;
  } else if (static_cast<std::uint64_t>(st.st_size) > most) {
    found = PrivateRead::too_large;
  } else {
    bytes.resize(most + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        found = PrivateRead::failed;
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    if (found == PrivateRead::read && got > most) found = PrivateRead::too_large;
  }
  const int saved = errno;
  close(fd);
  errno = saved;
  if (found != PrivateRead::read) bytes.clear();
  return found;
}
