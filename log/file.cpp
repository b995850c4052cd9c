// The file layer's steps that are the same on every platform, built on the calls of
// file-posix.cpp and file-win32.cpp.
#include "log/file.h"

#include <cerrno>

#include "log/platform_file.h"

// Each call's reason is taken from errno as the platform's call returns, before anything else
// can set it.
namespace {

// `done` is an argument, so the platform's call has returned before errno is read here; nothing
// that may set errno can go between the two.
LogStatus status_of(bool done, LogFailure kind) { return done ? LOG_OK : LogStatus{kind, errno}; }

LogResult<std::int64_t> count_of(std::int64_t n, LogFailure kind) {
  // Only a negative count is a failure: 0 passes as success, which is how a read at the end of the
  // file comes back.
  if (n < 0) return {n, {kind, errno}};
  return {n, LOG_OK};
}

// `missing` has two meanings that only the status tells apart: with LOG_OK the file is not there,
// with LogFailure::open the call failed. cut_facts relies on this to go on without a facts file
// but refuse a link.
LogResult<FileAccess> access_of(std::optional<FileAccess> access) {
  if (!access) return {FileAccess::missing, {LogFailure::open, errno}};
  // The status fails although the file is open for reading, so a caller content with reading must
  // test the value, not the status.
  if (*access == FileAccess::read_only) return {*access, {LogFailure::write, errno}};
  return {*access, LOG_OK};
}

}  // namespace

LogResult<FileAccess> file_open(const char* path, bool create, FileHandle& file) {
  return access_of(platform::file_open(path, create, file));
}

LogResult<FileAccess> file_open_beside(const char* path, bool create, FileHandle& file) {
  return access_of(platform::file_open_beside(path, create, file));
}

LogResult<FileState> file_state(FileHandle file) {
  LogResult<FileState> state;
  state.status = status_of(platform::file_state(file, state.value), LogFailure::read);
  return state;
}

LogResult<std::int64_t> file_read_at(FileHandle file, std::int64_t offset, std::span<char> into) {
  return count_of(platform::file_read_at(file, offset, into), LogFailure::read);
}

LogStatus file_read_exactly(FileHandle file, std::int64_t offset, std::span<char> into) {
  const LogResult<std::int64_t> read = file_read_at(file, offset, into);
  if (!read) return read.status;
  // A short read sets no errno, so the reason is 0: with 100 bytes asked for and 60 left, the read
  // succeeds with 60 and this fails.
  return *read == static_cast<std::int64_t>(into.size()) ? LOG_OK : LogStatus{LogFailure::read, 0};
}

LogResult<std::int64_t> file_size(FileHandle file) {
  return count_of(platform::file_size(file), LogFailure::read);
}

LogStatus file_append(FileHandle file, std::string_view bytes) {
  return status_of(platform::file_append(file, bytes), LogFailure::write);
}

LogStatus file_lock(FileHandle file) {
  return status_of(platform::file_lock(file), LogFailure::lock);
}

LogStatus file_try_lock(FileHandle file) {
  if (platform::file_try_lock(file)) return LOG_OK;
  // A lock held elsewhere is told from a real failure by EAGAIN alone.
  return errno == EAGAIN ? LogStatus{LogFailure::busy, 0} : LogStatus{LogFailure::lock, errno};
}

LogStatus file_sync(FileHandle file) {
  return status_of(platform::file_sync(file), LogFailure::sync);
}

LogStatus file_truncate(FileHandle file, std::int64_t size) {
  return status_of(platform::file_truncate(file, size), LogFailure::write);
}

LogStatus replace_file(const char* path, ReplaceRule rule, std::string_view bytes) {
  OutputFile out;
  if (!output_file_open(path, rule, out)) return out.status;
  // The result is not tested because a failed write stays in `out.status`, for the commit to act
  // on.
  output_file_write(out, bytes);
  return output_file_commit(out);
}
