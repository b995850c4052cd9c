// An open file as the program holds it, and what the system says of one: the plain types that
// log/file.h's calls and each platform's own (log/platform_file.h) pass between them.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

struct FileHandle {
  int fd = -1;
  /// Reads that reach this offset fail as a failing disk's would: lets a test show what every
  /// reader does on a read error without needing a broken disk.
  std::int64_t failing_reads_from = std::numeric_limits<std::int64_t>::max();
  /// When set, every byte read is counted here: lets a test show what a reading costs, which a
  /// timing could not show reliably.
  std::atomic<std::int64_t>* bytes_read = nullptr;
};

enum class FileAccess {
  read_write,  ///< open for reading and appending
  read_only,   ///< exists and can be read, but not written (the status says why not)
  missing,     ///< not there, and not to be created
};

/// Which file a name or a handle stands for: device and inode, or the Windows volume and index.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// What the system says of an open file without reading it: enough to tell, at the cost of one
/// call, that nothing was written to it since it was last asked. Times are nanoseconds since
/// 1970 as the file system keeps them, which may be far coarser (FAT keeps two seconds).
struct FileState {
  FileIdentity identity;
  std::int64_t size = 0;
  std::int64_t modified = 0;  ///< the last write
  /// The last change of the file's data or its attributes: setting the modification time back,
  /// as some tools do after a write, moves this one on (Windows' ChangeTime).
  std::int64_t changed = 0;
  bool operator==(const FileState&) const = default;
};
