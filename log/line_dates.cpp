// How the dates are read. Two passes, each in parts at once: the log's lines hashed into their
// fingerprints (as log_fingerprints hashes them: the bytes before the line end, a CR before it
// and a byte order mark before the first line left out, up to a 0x1A), then the facts file's
// lines read where they lie, each record written straight into the line it names once that
// line's fingerprint is the record's. While every record names a later line than the one before
// it, and its fingerprint is there, align_facts would give each record its own line: so the
// parts need not wait on each other. The first record that is not so (a line inserted, deleted
// or edited by hand, records out of order) drops what the parts wrote, and the records are read
// again in one pass and aligned by align_fact_keys, as `matchup check` aligns them.
#include "log/line_dates.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>

#include "log/file.h"
#include "log/log_encoding.h"

namespace {

constexpr std::uint32_t FNV_BASIS = 2166136261u;
constexpr std::uint32_t FNV_PRIME = 16777619u;

// The parts a file of `size` bytes is read in: at least `part_bytes` each, nominal starts; a
// part reads the lines that start at or after its own start and before the next part's.
std::vector<std::int64_t> part_starts(std::int64_t size, std::int64_t part_bytes) {
  const std::size_t count = std::max<std::size_t>(1, parts_for(size, part_bytes));
  std::vector<std::int64_t> starts(count + 1);
  for (std::size_t i = 0; i <= count; ++i) {
    starts[i] = size * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(count);
  }
  return starts;
}

// Just behind the first line end in [at, end), or `end` when there is none: where a part's
// first line starts, the bytes before it being the part before's.
const char* past_line_end(const char* at, const char* end) {
  const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
  return lf ? static_cast<const char*>(lf) + 1 : end;
}

// ---- The log's fingerprints

struct PrintPart {
  const ScoreFile* file = nullptr;
  std::int64_t from = 0;  ///< nominal: the first line that starts at or after it
  std::int64_t to = 0;    ///< lines starting from here on are the next part's
  bool last = false;      ///< reads on to the end of the file
  char* block = nullptr;
  std::vector<std::uint32_t> prints;
  bool hidden_rest = false;  ///< a 0x1A ended the readable data in this part
  LogStatus status;
};

// Whole lines hashed four at a time: each hash waits on its own line's bytes alone, so four
// chains of multiplies run side by side where one would wait on each multiply in turn. Lines as
// recording writes them are all of a length, so the four rarely part before their ends.
void hash_lines(std::span<const std::string_view> lines, std::vector<std::uint32_t>& prints) {
  std::size_t i = 0;
  for (; i + 4 <= lines.size(); i += 4) {
    const std::string_view a = lines[i], b = lines[i + 1], c = lines[i + 2], d = lines[i + 3];
    std::uint32_t ha = FNV_BASIS, hb = FNV_BASIS, hc = FNV_BASIS, hd = FNV_BASIS;
    const std::size_t common = std::min({a.size(), b.size(), c.size(), d.size()});
    for (std::size_t k = 0; k < common; ++k) {
      ha = (ha ^ static_cast<unsigned char>(a[k])) * FNV_PRIME;
      hb = (hb ^ static_cast<unsigned char>(b[k])) * FNV_PRIME;
      hc = (hc ^ static_cast<unsigned char>(c[k])) * FNV_PRIME;
      hd = (hd ^ static_cast<unsigned char>(d[k])) * FNV_PRIME;
    }
    for (std::size_t k = common; k < a.size(); ++k)
      ha = (ha ^ static_cast<unsigned char>(a[k])) * FNV_PRIME;
    for (std::size_t k = common; k < b.size(); ++k)
      hb = (hb ^ static_cast<unsigned char>(b[k])) * FNV_PRIME;
    for (std::size_t k = common; k < c.size(); ++k)
      hc = (hc ^ static_cast<unsigned char>(c[k])) * FNV_PRIME;
    for (std::size_t k = common; k < d.size(); ++k)
      hd = (hd ^ static_cast<unsigned char>(d[k])) * FNV_PRIME;
    prints.insert(prints.end(), {ha, hb, hc, hd});
  }
  for (; i < lines.size(); ++i) prints.push_back(line_fingerprint(lines[i]));
}

// Hashes the lines of one part: those lying whole in the block in hand in batches
// (hash_lines), the one a block ends inside as its bytes go by, with the hash before its
// latest byte kept, so that a CR before the line end is left out without going back for it.
void hash_part(PrintPart& part) {
  std::int64_t offset = part.from > 0 ? part.from - 1 : 0;
  // Up to the first line end at or after from - 1, the bytes are the part before's line.
  bool skipping = part.from > 0;
  std::uint32_t hash = FNV_BASIS;
  std::uint32_t before_last = FNV_BASIS;
  char last = 0;
  std::int64_t line_bytes = 0;
  const auto end_line = [&] {
    part.prints.push_back(line_bytes > 0 && last == '\r' ? before_last : hash);
    hash = before_last = FNV_BASIS;
    last = 0;
    line_bytes = 0;
  };
  for (;;) {
    const LogResult<std::int64_t> read =
        file_read_at(part.file->handle, offset, {part.block, READ_BLOCK_SIZE});
    if (!read) {
      part.status = read.status;
      return;
    }
    const std::int64_t got = *read;
    if (got == 0) break;
    std::size_t size = static_cast<std::size_t>(got);
    const void* eof = std::memchr(part.block, 0x1A, size);
    if (eof) size = static_cast<std::size_t>(static_cast<const char*>(eof) - part.block);
    const char* at = part.block;
    const char* const end = part.block + size;
    if (offset == 0 && size >= UTF8_BOM.size() &&
        std::string_view(at, UTF8_BOM.size()) == UTF8_BOM) {
      // Part of the first line, but not of its fingerprint: recording never writes it.
      at += UTF8_BOM.size();
      line_bytes += static_cast<std::int64_t>(UTF8_BOM.size());
    }
    while (at < end) {
      if (skipping) {
        at = past_line_end(at, end);
        skipping = at == end && end[-1] != '\n';
        continue;
      }
      if (line_bytes == 0) {
        // The whole lines from here, without their line ends and a CR before them.
        std::array<std::string_view, 64> batch;
        std::size_t count = 0;
        bool ended = false;  // the next part's lines begin
        while (count < batch.size() && at < end) {
          if (!part.last && offset + (at - part.block) >= part.to) {
            ended = true;
            break;
          }
          const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
          if (!lf) break;
          std::string_view whole(at, static_cast<std::size_t>(static_cast<const char*>(lf) - at));
          if (whole.ends_with('\r')) whole.remove_suffix(1);
          batch[count++] = whole;
          at = static_cast<const char*>(lf) + 1;
        }
        hash_lines({batch.data(), count}, part.prints);
        if (ended) return;
        if (count > 0) continue;
      }
      // At a line's start: from the next part's start on, the lines are its own.
      if (line_bytes == 0 && !part.last && offset + (at - part.block) >= part.to) return;
      const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
      const char* const stop = lf ? static_cast<const char*>(lf) : end;
      line_bytes += stop - at;
      for (; at < stop; ++at) {
        before_last = hash;
        hash = (hash ^ static_cast<unsigned char>(*at)) * FNV_PRIME;
        last = *at;
      }
      if (!lf) break;
      ++line_bytes;
      end_line();
      ++at;
    }
    if (eof) {
      // The 0x1A lies in this part's lines, or before them: nothing behind it is read.
      part.hidden_rest = true;
      break;
    }
    offset += got;
  }
  // A last line without its line end is a line all the same, as every reader counts it.
  if (!skipping && line_bytes > 0) end_line();
}

}  // namespace

namespace {

// ---- The facts file's lines

// Hands every whole line of [from's first line start, to's) to `take`, without its line end; a
// line longer than the block is put together in `joined`. A last line without its line end, a
// record torn by a crash, is no line.
template <typename Take>
LogStatus for_each_facts_line(FileHandle facts, std::int64_t from, std::int64_t to, bool last,
                              std::int64_t size, char* block, std::string& joined, Take&& take) {
  std::int64_t offset = from > 0 ? from - 1 : 0;
  bool skipping = from > 0;
  bool open = false;  // part of the current line is in `joined`
  while (offset < size) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(READ_BLOCK_SIZE), size - offset));
    const LogResult<std::int64_t> read = file_read_at(facts, offset, {block, want});
    if (!read) return read.status;
    // The file shrank since its size was asked: what is left of it is not the facts file.
    if (*read == 0) return {LogFailure::read, 0};
    const std::int64_t got = *read;
    const char* at = block;
    const char* const end = block + got;
    while (at < end) {
      if (skipping) {
        at = past_line_end(at, end);
        skipping = at == end && end[-1] != '\n';
        continue;
      }
      const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
      if (!open && !last && offset + (at - block) >= to) return LOG_OK;
      if (!found) {
        joined.append(at, static_cast<std::size_t>(end - at));
        open = true;
        break;
      }
      const char* const lf = static_cast<const char*>(found);
      if (open) {
        joined.append(at, static_cast<std::size_t>(lf - at));
        if (!take(std::string_view(joined))) return LOG_OK;
        joined.clear();
        open = false;
      } else if (!take(std::string_view(at, static_cast<std::size_t>(lf - at)))) {
        return LOG_OK;
      }
      at = lf + 1;
    }
    offset += got;
  }
  return LOG_OK;
}

// The rivals a part has met, each once, by their names: looked up by the name where it lies,
// the one met last first, since a player meets one rival for a run of matches.
struct Rivals {
  std::deque<std::string> names;  ///< stays where it is as it grows: the index views it
  std::unordered_map<std::string_view, std::uint32_t> index;
  std::uint32_t last = NO_RIVAL;
};

std::uint32_t rival_id(Rivals& rivals, std::string_view name) {
  if (name.empty()) return NO_RIVAL;
  if (rivals.last != NO_RIVAL && rivals.names[rivals.last] == name) return rivals.last;
  if (const auto found = rivals.index.find(name); found != rivals.index.end()) {
    return rivals.last = found->second;
  }
  rivals.last = static_cast<std::uint32_t>(rivals.names.size());
  rivals.index.emplace(rivals.names.emplace_back(name), rivals.last);
  return rivals.last;
}

struct FactsPart {
  FileHandle facts;
  std::int64_t from = 0;
  std::int64_t to = 0;
  bool last = false;
  std::int64_t size = 0;
  char* block = nullptr;
  std::string joined;
  std::span<const std::uint32_t> prints;
  LineDate* dates = nullptr;
  Rivals rivals;
  std::vector<FactTime> marks;
  std::int64_t first_line = 0;  ///< the line of the part's first record; 0 for none
  std::int64_t last_line = 0;
  std::int64_t dated = 0;
  bool in_place = true;
  FactDayCache day;
  LogStatus status;
};

// The parts write the lines their records name, which are their own while every record is in
// place; once one is not, another part may write the same line: each field is stored as an
// atomic, so that the writes are defined, and what they wrote is then dropped.
void store_date(LineDate& date, const LineDate& value) {
  std::atomic_ref<std::int64_t>(date.at).store(value.at, std::memory_order_relaxed);
  std::atomic_ref<std::int32_t>(date.offset).store(value.offset, std::memory_order_relaxed);
  std::atomic_ref<std::uint32_t>(date.rival).store(value.rival, std::memory_order_relaxed);
}

void read_facts_part(FactsPart& part) {
  const auto line_count = static_cast<std::int64_t>(part.prints.size());
  part.status = for_each_facts_line(
      part.facts, part.from, part.to, part.last, part.size, part.block, part.joined,
      [&part, line_count](std::string_view text) {
        const FactLine line = read_fact_line(text, part.day);
        if (line.kind == FactLineKind::session) part.marks.push_back(line.time);
        if (line.kind != FactLineKind::record) return true;
        if (line.line <= part.last_line || line.line > line_count ||
            part.prints[static_cast<std::size_t>(line.line - 1)] != line.fingerprint) {
          part.in_place = false;
          return false;
        }
        if (part.first_line == 0) part.first_line = line.line;
        part.last_line = line.line;
        ++part.dated;
        store_date(part.dates[line.line - 1], {line.time.at, line.time.offset,
                                               rival_id(part.rivals, fact_rival(line.fields))});
        return true;
      });
}

// Every record read in one pass and aligned as align_facts aligns them: for a facts file whose
// records are not all in place.
LogStatus align_in_one_pass(FileHandle facts, std::int64_t size, char* block,
                            std::span<const std::uint32_t> prints, LineDates& dates) {
  std::vector<FactKey> keys;
  std::vector<LineDate> found;
  Rivals rivals;
  std::string joined;
  const LogStatus read =
      for_each_facts_line(facts, 0, size, true, size, block, joined, [&](std::string_view text) {
        const FactLine line = read_fact_line(text);
        if (line.kind == FactLineKind::session) dates.session_marks.push_back(line.time);
        if (line.kind != FactLineKind::record) return true;
        keys.push_back({line.line, line.fingerprint});
        found.push_back(
            {line.time.at, line.time.offset, rival_id(rivals, fact_rival(line.fields))});
        return true;
      });
  if (!read) return read;
  const std::vector<std::optional<std::size_t>> dating = align_fact_keys(prints, keys);
  dates.lines.assign(prints.size(), LineDate{});
  dates.dated = 0;
  for (std::size_t n = 0; n < dating.size(); ++n) {
    if (!dating[n]) continue;
    dates.lines[n] = found[*dating[n]];
    ++dates.dated;
  }
  dates.rivals.assign(rivals.names.begin(), rivals.names.end());
  dates.in_place = false;
  return LOG_OK;
}

void sort_marks(LineDates& dates) {
  std::stable_sort(dates.session_marks.begin(), dates.session_marks.end(),
                   [](const FactTime& a, const FactTime& b) { return a.at < b.at; });
}

// The facts file open for reading, closed at the end of the reading.
struct OpenFactsFile {
  FileHandle handle;
  ~OpenFactsFile() { file_close(handle); }
};

}  // namespace

LogStatus read_line_dates(const ScoreFile& file, LineDates& dates, std::int64_t part_bytes,
                          std::vector<std::uint32_t>* fingerprints) {
  dates = {};
  std::vector<std::uint32_t> own_prints;
  std::vector<std::uint32_t>& prints = fingerprints ? *fingerprints : own_prints;
  prints.clear();
  if (file.present) {
    const LogResult<std::int64_t> size = file_size(file.handle);
    if (!size) return size.status;
    const std::vector<std::int64_t> starts = part_starts(*size, part_bytes);
    const std::size_t count = starts.size() - 1;
    // Every buffer and list is made before the threads start (base/threads.h).
    std::unique_ptr<char[]> storage;
    char* const blocks = page_aligned_buffer(storage, count * READ_BLOCK_SIZE);
    std::vector<PrintPart> parts(count);
    for (std::size_t i = 0; i < count; ++i) {
      PrintPart& part = parts[i];
      part.file = &file;
      part.from = starts[i];
      part.to = starts[i + 1];
      part.last = i + 1 == count;
      part.block = blocks + i * READ_BLOCK_SIZE;
      // A line as recording writes it is some 40 bytes: room for lines of half that.
      part.prints.reserve(static_cast<std::size_t>((part.to - part.from) / 20 + 64));
    }
    run_at_once(count, [&parts](std::size_t i) { hash_part(parts[i]); });
    std::size_t total = 0;
    for (const PrintPart& part : parts) {
      if (!part.status) return part.status;
      total += part.prints.size();
      if (part.hidden_rest) break;
    }
    prints.reserve(total);
    for (const PrintPart& part : parts) {
      prints.insert(prints.end(), part.prints.begin(), part.prints.end());
      if (part.hidden_rest) break;
    }
  }
  dates.lines.assign(prints.size(), LineDate{});

  OpenFactsFile facts;
  const std::string path = facts_path(file.path);
  const LogResult<FileAccess> access = file_open_beside(path.c_str(), false, facts.handle);
  if (access.value == FileAccess::missing) {
    // Refused as read_facts refuses it: a link or a folder in its place dates nothing.
    return access ? LOG_OK : LogStatus{LogFailure::refused, access.status.system_error};
  }
  const LogResult<std::int64_t> size_read = file_size(facts.handle);
  if (!size_read) return size_read.status;
  const std::int64_t size = *size_read;
  const std::vector<std::int64_t> starts = part_starts(size, part_bytes);
  const std::size_t count = starts.size() - 1;
  std::unique_ptr<char[]> storage;
  char* const blocks = page_aligned_buffer(storage, count * READ_BLOCK_SIZE);
  std::vector<FactsPart> parts(count);
  for (std::size_t i = 0; i < count; ++i) {
    FactsPart& part = parts[i];
    part.facts = facts.handle;
    part.from = starts[i];
    part.to = starts[i + 1];
    part.last = i + 1 == count;
    part.size = size;
    part.block = blocks + i * READ_BLOCK_SIZE;
    part.joined.reserve(256);
    part.prints = prints;
    part.dates = dates.lines.data();
  }
  run_at_once(count, [&parts](std::size_t i) { read_facts_part(parts[i]); });
  bool in_place = true;
  std::int64_t before = 0;  // the last line the parts before dated
  for (const FactsPart& part : parts) {
    if (!part.status) return part.status;
    if (!part.in_place || (part.first_line != 0 && part.first_line <= before)) in_place = false;
    if (part.last_line != 0) before = part.last_line;
  }
  if (!in_place) {
    const LogStatus aligned = align_in_one_pass(facts.handle, size, blocks, prints, dates);
    sort_marks(dates);
    return aligned;
  }
  // Each part named its rivals by its own numbers: they become the whole file's.
  Rivals rivals;
  for (FactsPart& part : parts) {
    dates.dated += part.dated;
    dates.session_marks.insert(dates.session_marks.end(), part.marks.begin(), part.marks.end());
    if (part.rivals.names.empty()) continue;
    std::vector<std::uint32_t> renumbered;
    for (const std::string& name : part.rivals.names) renumbered.push_back(rival_id(rivals, name));
    for (std::int64_t n = part.first_line; n <= part.last_line && n > 0; ++n) {
      LineDate& date = dates.lines[static_cast<std::size_t>(n - 1)];
      if (date.rival != NO_RIVAL) date.rival = renumbered[date.rival];
    }
  }
  dates.rivals.assign(rivals.names.begin(), rivals.names.end());
  sort_marks(dates);
  return LOG_OK;
}

bool facts_file_there(const ScoreFile& file) {
  FileIdentity identity;
  return path_identity(facts_path(file.path).c_str(), identity);
}
