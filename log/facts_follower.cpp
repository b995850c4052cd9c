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

char* block_of(FactsFollower& f) {
  if (!f.block) f.block = page_aligned_buffer(f.storage, READ_BLOCK_SIZE);
  return f.block;
}

// The hash of the file's bytes [0, length); false when they cannot all be read.
bool hash_of(FactsFollower& f, FileHandle handle, std::int64_t length, ContentHash& hash) {
  char* block = block_of(f);
  while (hash.length < length) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(READ_BLOCK_SIZE), length - hash.length));
    const LogResult<std::int64_t> read = file_read_at(handle, hash.length, {block, want});
    if (!read || *read == 0) return false;
    hash_file_bytes(hash, hash.length, {block, static_cast<std::size_t>(*read)});
  }
  return true;
}

// Just behind the file's last line end, 0 when it has none; none when it cannot be read.
std::optional<std::int64_t> behind_last_line_end(FactsFollower& f, FileHandle handle,
                                                 std::int64_t size) {
  char* block = block_of(f);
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
  follower.taken = {};
  OpenFacts facts;
  if (const auto change = unopened(open_facts(follower.path, facts), false)) return *change;
  const LogResult<FileState> state = file_state(facts.handle);
  if (!state) return FactsChange::restart;
  const std::optional<std::int64_t> end = behind_last_line_end(follower, facts.handle, state->size);
  if (!end || !hash_of(follower, facts.handle, *end, follower.taken)) return FactsChange::restart;
  follower.present = true;
  follower.seen = *state;
  return FactsChange::none;
}

FactsChange follow_facts(FactsFollower& follower, function_ref<bool(const FactLine&)> take) {
  OpenFacts facts;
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
  ContentHash again;
  if (!hash_of(follower, facts.handle, follower.taken.length, again) ||
      hash_value(again) != hash_value(follower.taken)) {
    return FactsChange::restart;
  }
  std::string added(static_cast<std::size_t>(state->size - follower.taken.length), '\0');
  if (!file_read_exactly(facts.handle, follower.taken.length, added)) return FactsChange::restart;
  bool any = false;
  std::string_view rest(added);
  for (std::size_t lf; (lf = rest.find('\n')) != std::string_view::npos;) {
    if (!take(read_fact_line(rest.substr(0, lf)))) return FactsChange::restart;
    hash_file_bytes(follower.taken, follower.taken.length, rest.substr(0, lf + 1));
    rest.remove_prefix(lf + 1);
    any = true;
  }
  follower.present = true;
  follower.seen = *state;
  return any ? FactsChange::appended : FactsChange::none;
}
