// The few file calls that differ between POSIX and Windows, over a plain descriptor.
// score.txt is opened in binary; text_mode.h supplies the line ends. A call that fails says so in
// the LogStatus it returns, the system's reason taken as the call failed (on Windows the system's
// error mapped onto errno's values), never read back later from errno.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "log/file_handle.h"
#include "log/log_status.h"

/// Opens `path` for reading and appending, or for reading alone where it cannot be written.
/// With `create`, a missing file is created empty, and its folder synced so that the new name
/// survives a crash. Only regular files are accepted: a folder, a device or a pipe never is.
/// LogFailure::open when it cannot be opened or created, or is no regular file (no system
/// error then); read_only comes with LogFailure::write, why it cannot be written.
LogResult<FileAccess> file_open(const char* path, bool create, FileHandle& file);
/// file_open for a file the program keeps beside the log of its own accord: a symbolic link (or,
/// on Windows, any reparse point) by that name is refused and never followed, so that nothing
/// planted there can turn the write elsewhere; ELOOP is the reason.
LogResult<FileAccess> file_open_beside(const char* path, bool create, FileHandle& file);
void file_close(FileHandle& file);

/// The identity of the open file; false on error.
bool file_identity(FileHandle file, FileIdentity& identity);

/// The state of the open file; LogFailure::read when it cannot be asked.
LogResult<FileState> file_state(FileHandle file);
/// The identity of the file now at `path` (or the folder); false when there is none.
bool path_identity(const char* path, FileIdentity& identity);

/// True when `a` and `b` name one file: the same identity where both exist (whatever names lead
/// there: "./", a symbolic or a hard link), or the same name in the same folder where neither
/// exists yet, which the first to be created would then make one.
bool same_file(const char* a, const char* b);

/// Reads up to `into.size()` bytes at `offset`; the count read, 0 at the end, or LogFailure::read.
/// Does not disturb where appends go.
LogResult<std::int64_t> file_read_at(FileHandle file, std::int64_t offset, std::span<char> into);

/// Reads all of `into` at `offset`; LogFailure::read when a read fails, or without a system
/// reason when the file ends first (it shrank since its size was asked).
LogStatus file_read_exactly(FileHandle file, std::int64_t offset, std::span<char> into);

/// How much of the log one read takes, for counting, for reading lines and for the search for
/// its encoding.
inline constexpr std::size_t READ_BLOCK_SIZE = 64 * 1024;

/// A buffer of `bytes` for file_read_at that starts at a page boundary, inside `storage`, which
/// it allocates. Reads run several times slower on Linux into a buffer that starts a few bytes
/// past a page boundary, which is where a large allocation lands.
inline char* page_aligned_buffer(std::unique_ptr<char[]>& storage, std::size_t bytes) {
  constexpr std::size_t PAGE = 4096;
  storage = std::make_unique_for_overwrite<char[]>(bytes + PAGE);
  const auto address = reinterpret_cast<std::uintptr_t>(storage.get());
  return storage.get() + (PAGE - address % PAGE) % PAGE;
}

/// The file's size in bytes, or LogFailure::read.
LogResult<std::int64_t> file_size(FileHandle file);

/// Appends `bytes` at the end in one write call, so that another process appending to the same
/// file cannot land in the middle; true only when every byte was written. The handle can write
/// at the end only (O_APPEND, or on Windows append access without write access), so no write
/// lands where the file ended before another one's append. LogFailure::write otherwise.
LogStatus file_append(FileHandle file, std::string_view bytes);

/// The bytes file_lock locks: far past any real log, so that locking them blocks no read or write
/// of the data itself. The Windows build locks them with LockFileEx, which Wine turns into a POSIX
/// record lock on the same range; the Linux build takes a record lock on the same range, so that
/// both builds on one log, the Windows one under Wine, hold each other off.
inline constexpr std::int64_t LOCK_OFFSET = std::int64_t{0x7fffffff} << 32;
inline constexpr std::int64_t LOCK_LENGTH = 1;

/// Holds off other processes' file_lock on the same file until file_unlock, whichever build
/// they are; appends that happen under the lock are seen whole by the next holder. Needs a
/// handle that can write. LogFailure::lock when it cannot be taken.
LogStatus file_lock(FileHandle file);
void file_unlock(FileHandle file);
/// Takes the same lock only if no other process holds it, without waiting: LogFailure::busy
/// when another holds it, LogFailure::lock when it cannot be taken at all.
LogStatus file_try_lock(FileHandle file);

/// Pushes everything written so far to the disk itself; LogFailure::sync when it cannot.
LogStatus file_sync(FileHandle file);

/// Cuts the file back to `size` bytes; on Windows through a handle of its own with write access
/// to the same open file, closed again before returning. LogFailure::write when it cannot.
LogStatus file_truncate(FileHandle file, std::int64_t size);

/// A file other than the log, replaced whole: written into a new file beside the one it
/// replaces, under a name of its own (this process's, and a count), created exclusively so that
/// it is never a file or a link that was there before, and put in place only once every byte is
/// written and on the disk; the folder is synced after, so that the new name is too. A failure at
/// any point leaves the earlier file whole. The one way the program replaces a file: the pages
/// and outputs of -o and the text files of serve.
enum class ReplaceRule {
  /// What -o names, as writing into it would go: through a symbolic link to the file it leads
  /// to; a device or a pipe, which cannot be replaced, is written in place.
  as_named,
  /// A file the program keeps of its own accord in a folder the player named: only a regular
  /// file, or none yet, is replaced. A link, a folder, a device or a pipe there is refused and
  /// left as it is, so that nothing planted under the name can turn the write elsewhere.
  regular_only,
  /// A secret the program keeps for the user: the new file readable and writable by its owner
  /// alone (0600 on POSIX), whatever the file before it allowed; a link by the name is replaced
  /// itself, never written through; a folder, a device or a pipe is refused. On Windows a file
  /// in the user's own profile is private to the user already.
  private_only,
};

struct OutputFile {
  FileHandle file;
  std::string temporary;  ///< the new file's name; empty when written in place
  std::string target;     ///< what it replaces: the path, or the file a symbolic link names
  LogStatus status;       ///< the first failure, errno taken at its call; then nothing more is done
};

/// Creates the file that is to take `path`'s place. A target `rule` does not allow is refused
/// (LogFailure::refused, no system error); one that cannot be created fails with
/// LogFailure::open.
LogStatus output_file_open(const char* path, ReplaceRule rule, OutputFile& out);
/// Writes every byte of `bytes`; a failure (LogFailure::write) is kept in `out.status`.
LogStatus output_file_write(OutputFile& out, std::string_view bytes);
/// Syncs it (LogFailure::sync), closes and renames it over the target (LogFailure::write), and
/// syncs the folder (LogFailure::sync); on a failure before the rename the earlier file is as it
/// was and the new one gone.
LogStatus output_file_commit(OutputFile& out);
/// Closes it and removes the new file, leaving the earlier one as it was.
void output_file_discard(OutputFile& out);

/// `bytes` as the whole of the file at `path`, through the steps above.
LogStatus replace_file(const char* path, ReplaceRule rule, std::string_view bytes);

/// Makes the folder `path` when there is none (its own name only: the folder it goes in must be
/// there); done when a folder is there already. LogFailure::open with the system's error
/// otherwise, ENOTDIR for a name taken by something else.
LogStatus make_folder(const char* path);
/// make_folder for a folder only its owner may enter (0700 on POSIX, when made here; one already
/// there is left as it is). On Windows, as make_folder: the user's profile is private already.
LogStatus make_private_folder(const char* path);

/// What read_private_file found at a name.
enum class PrivateRead {
  read,             ///< a regular file that only its owner may read: its bytes
  missing,          ///< nothing by that name
  not_regular,      ///< a link (never followed), a folder, a device or a pipe
  others_may_read,  ///< a regular file that others may read or write too (POSIX: mode & 077)
  too_large,        ///< more than the most asked for
  failed,           ///< could not be opened or read: errno says why
};
/// Reads the whole of a small file the program keeps for the user alone, only if it is what it
/// should be: a regular file, not a link, that no one else may read or write.
PrivateRead read_private_file(const char* path, std::size_t most, std::string& bytes);
