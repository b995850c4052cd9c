// The file calls as each platform makes them (file-posix.cpp, file-win32.cpp): each leaves its
// reason in errno, Windows' errors mapped onto errno's values, and log/file.cpp takes it into the
// LogStatus the moment the call returns. The log's own; the other rooms see log/file.h.
#pragma once

#ifndef MATCHUP_INSIDE_LOG
#error "log/platform_file.h is the log's own: use log/file.h"
#endif

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "log/file_handle.h"

namespace platform {

/// As file_open; none when it cannot be opened, or is no regular file (errno 0).
std::optional<FileAccess> file_open(const char* path, bool create, FileHandle& file);
std::optional<FileAccess> file_open_beside(const char* path, bool create, FileHandle& file);
bool file_state(FileHandle file, FileState& state);
/// The count read, 0 at the end, -1 on error.
std::int64_t file_read_at(FileHandle file, std::int64_t offset, std::span<char> into);
/// -1 on error.
std::int64_t file_size(FileHandle file);
bool file_append(FileHandle file, std::string_view bytes);
bool file_lock(FileHandle file);
/// False with errno EAGAIN when another holds it.
bool file_try_lock(FileHandle file);
bool file_sync(FileHandle file);
bool file_truncate(FileHandle file, std::int64_t size);

}  // namespace platform
