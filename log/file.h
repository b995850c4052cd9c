// The few file calls that differ between POSIX and Windows, over a plain descriptor.
// score.txt is opened in binary; text_mode.h supplies the line ends.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct FileHandle {
  int fd = -1;
};

/// Opens `path` for reading and appending, creating it empty when missing.
bool file_open_append(const char* path, FileHandle& file);
void file_close(FileHandle& file);

/// Reads up to `into.size()` bytes at `offset`; the count read, 0 at the end, -1 on error.
/// Does not disturb where appends go.
std::int64_t file_read_at(FileHandle file, std::int64_t offset, std::span<char> into);

/// The file's size in bytes, or -1 on error.
std::int64_t file_size(FileHandle file);

/// Appends `bytes` at the end in one write call, so that another process appending to the same
/// file cannot land in the middle; true only when every byte was written.
bool file_append(FileHandle file, std::string_view bytes);

/// Holds off other processes' file_lock on the same file until file_unlock; appends that
/// happen under the lock are seen whole by the next holder.
bool file_lock(FileHandle file);
void file_unlock(FileHandle file);

/// Pushes everything written so far to the disk itself.
bool file_sync(FileHandle file);

/// Cuts the file back to `size` bytes.
bool file_truncate(FileHandle file, std::int64_t size);
