#include "log/facts_follower.h"

#include <algorithm>
#include <optional>

namespace {

// The facts file opened for a look, closed at its end.
struct OpenFacts {
  FileHandle handle;
  bool open = false;
  ~OpenFacts() {
    if (open) file_close(handle);
  }
};

enum class Opened { file, none, failed };

// A missing file is one with nothing in it yet; a link or a folder in its place, or one that
// cannot be opened, is for the reading whole to refuse and say.
Opened open_facts(const std::string& path, OpenFacts& facts) {
  const LogResult<FileAccess> access = file_open_beside(path.c_str(), false, facts.handle);
  if (access.value == FileAccess::missing) return access ? Opened::none : Opened::failed;
  facts.open = true;
  // A file that cannot be written is read all the same.
  if (!access && access.value != FileAccess::read_only) return Opened::failed;
  return Opened::file;
}

// What a look makes of a file it could not open: none while there was none, a restart once one
// that was there is gone (every record it held with it) or cannot be read; nothing for a file.
std::optional<FactsChange> unopened(Opened opened, bool was_present) {
  switch (opened) {
    case Opened::file:
      return std::nullopt;
    case Opened::none:
      return was_present ? FactsChange::restart : FactsChange::none;
    case Opened::failed:
      break;
  }
  return FactsChange::restart;
}

constexpr std::int64_t BLOCK = READ_BLOCK_SIZE;

std::span<char> block_of(FactsFollower& f) {
  if (!f.block) f.block = page_aligned_buffer(f.storage, READ_BLOCK_SIZE);
  return {f.block, READ_BLOCK_SIZE};
}

// `taken` has come to a block boundary: where the checks after an append start from.
void at_boundary(FactsFollower& f) {
  if (f.taken.length == BLOCK) f.front = f.taken;
  f.older = f.newer;
  f.newer = f.taken;
}

// The next block boundary behind what is taken in.
std::int64_t next_boundary(const FactsFollower& f) { return (f.taken.length / BLOCK + 1) * BLOCK; }

// Lines taken in, added to the hash of what is.
void take_bytes(FactsFollower& f, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::int64_t boundary = next_boundary(f);
    const std::string_view part =
        bytes.substr(0, static_cast<std::size_t>(boundary - f.taken.length));
    hash_file_bytes(f.taken, f.taken.length, part);
    bytes.remove_prefix(part.size());
    if (f.taken.length == boundary) at_boundary(f);
  }
}

// The file's bytes up to `end` taken in; false when they cannot all be read.
bool take_file(FactsFollower& f, FileHandle handle, std::int64_t end) {
  while (f.taken.length < end) {
    const std::int64_t boundary = next_boundary(f);
    const std::int64_t stop = std::min(end, boundary);
    if (!hash_prefix(handle, stop, block_of(f), f.taken) || f.taken.length != stop) return false;
    if (stop == boundary) at_boundary(f);
  }
  return true;
}

// Whether the file's bytes from `from`'s end to `want`'s are those hashed into `want`.
bool unchanged(FactsFollower& f, FileHandle handle, ContentHash from, const ContentHash& want) {
  if (!hash_prefix(handle, want.length, block_of(f), from)) return false;
  return from.length == want.length && hash_value(from) == hash_value(want);
}

// Whether what was taken in is still there: after an append, where anything else done with it
// would show (the first block and the last one or two); else all of it.
bool taken_unchanged(FactsFollower& f, FileHandle handle, bool grew) {
  if (!grew || f.older.length == 0) return unchanged(f, handle, {}, f.taken);
  return unchanged(f, handle, {}, f.front) && unchanged(f, handle, f.older, f.taken);
}

// Just behind the file's last line end, 0 when it has none; none when it cannot be read.
std::optional<std::int64_t> behind_last_line_end(FactsFollower& f, FileHandle handle,
                                                 std::int64_t size) {
  char* block = block_of(f).data();
  std::int64_t end = size;
  while (end > 0) {
    const std::int64_t from = std::max<std::int64_t>(0, end - READ_BLOCK_SIZE);
    const auto want = static_cast<std::size_t>(end - from);
    if (!file_read_exactly(handle, from, {block, want})) return std::nullopt;
    const std::string_view bytes(block, want);
    if (const std::size_t lf = bytes.rfind('\n'); lf != std::string_view::npos) {
      return from + static_cast<std::int64_t>(lf) + 1;
    }
    end = from;
  }
  return 0;
}

}  // namespace

FactsChange start_following_facts(FactsFollower& follower, const std::string& log_path) {
  follower.path = facts_path(log_path);
  follower.present = false;
  follower.seen = {};
  follower.taken = follower.front = follower.older = follower.newer = {};
  OpenFacts facts;
  facts.handle.bytes_read = follower.bytes_read;
  if (const auto change = unopened(open_facts(follower.path, facts), false)) return *change;
  const LogResult<FileState> state = file_state(facts.handle);
  if (!state) return FactsChange::restart;
  const std::optional<std::int64_t> end = behind_last_line_end(follower, facts.handle, state->size);
  if (!end || !take_file(follower, facts.handle, *end)) return FactsChange::restart;
  follower.present = true;
  follower.seen = *state;
  return FactsChange::none;
}

FactsChange follow_facts(FactsFollower& follower, function_ref<bool(const FactLine&)> take) {
  OpenFacts facts;
  facts.handle.bytes_read = follower.bytes_read;
  if (const auto change = unopened(open_facts(follower.path, facts), follower.present)) {
    return *change;
  }
  const LogResult<FileState> state = file_state(facts.handle);
  if (!state) return FactsChange::restart;
  if (follower.present) {
    if (state->identity != follower.seen.identity) return FactsChange::restart;
    if (*state == follower.seen) return FactsChange::none;
  }
  if (state->size < follower.taken.length) return FactsChange::restart;
  if (!taken_unchanged(follower, facts.handle, state->size > follower.seen.size)) {
    return FactsChange::restart;
  }
  std::string added(static_cast<std::size_t>(state->size - follower.taken.length), '\0');
  if (!file_read_exactly(facts.handle, follower.taken.length, added)) return FactsChange::restart;
  bool any = false;
  std::string_view rest(added);
  for (std::size_t lf; (lf = rest.find('\n')) != std::string_view::npos;) {
    if (!take(read_fact_line(rest.substr(0, lf)))) return FactsChange::restart;
    take_bytes(follower, rest.substr(0, lf + 1));
    rest.remove_prefix(lf + 1);
    any = true;
  }
  follower.present = true;
  follower.seen = *state;
  return any ? FactsChange::appended : FactsChange::none;
}
