// How the dates are read. Two passes, each in parts at once: the log's lines hashed into their
// fingerprints (as log_fingerprints hashes them: the bytes before the line end, a CR before it
// and a byte order mark before the first line left out, up to a 0x1A), then the facts file's
// lines read where they lie, each record taken for the line it names once that line's
// fingerprint is the record's: written straight into that line's dates, or, for a choice by the
// facts alone (choose_by_facts), into the chosen lines' bits where the choice takes it, so that
// no line's facts are held at all. While every record names a later line than the one before
// it, and its fingerprint is there, align_facts would give each record its own line: so the
// parts need not wait on each other. The first record that is not so (a line inserted, deleted
// or edited by hand, records out of order) drops what the parts wrote, and the records are read
// again in one pass and aligned by align_fact_keys, as `matchup check` aligns them.
//
// Both files' lines are short: their line ends are looked for a word at a time, and a record
// in the program's own layout is read by position, its line end where the layout puts it.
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
#include "log/text_mode.h"

namespace {

// How many parts a thread's share of a file is cut into: the threads take the parts in turn,
// so that a thread the system sets aside for a while holds up one part, not a whole share,
// while the others read on.
constexpr std::size_t PARTS_A_THREAD = 4;

// How a file of `size` bytes is read: on as many threads as parts_for gives (at least
// `part_bytes` a thread), in parts with nominal starts; a part reads the lines that start at or
// after its own start and before the next part's.
struct Cut {
  std::size_t threads = 1;
  std::vector<std::int64_t> starts;  ///< and the end
  std::size_t parts() const { return starts.size() - 1; }
};

Cut cut_file(std::int64_t size, std::int64_t part_bytes) {
  Cut cut;
  cut.threads = std::max<std::size_t>(1, parts_for(size, part_bytes));
  const std::size_t count = cut.threads == 1 ? 1 : cut.threads * PARTS_A_THREAD;
  cut.starts.resize(count + 1);
  for (std::size_t i = 0; i <= count; ++i) {
    cut.starts[i] = size * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(count);
  }
  return cut;
}

// Runs work(part, thread) for every part of `cut`, the threads taking the next part not yet
// taken; `thread` tells which thread's block to read into.
void run_parts(const Cut& cut, function_ref<void(std::size_t part, std::size_t thread)> work) {
  std::atomic<std::size_t> next{0};
  const std::size_t count = cut.parts();
  run_at_once(cut.threads, [&](std::size_t thread) {
    for (std::size_t part; (part = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      work(part, thread);
    }
  });
}

// Just behind the first line end in [at, end), or `end` when there is none: where a part's
// first line starts, the bytes before it being the part before's.
const char* past_line_end(const char* at, const char* end) {
  const char* lf = find_line_end(at, end);
  return lf ? lf + 1 : end;
}

// ---- The log's fingerprints

// Each part's state, and each store, on cache lines of its own: a thread writes its own at every
// line, which would otherwise take the line from the thread whose state shares it.
struct alignas(64) PrintPart {
  const ScoreFile* file = nullptr;
  std::int64_t from = 0;  ///< nominal: the first line that starts at or after it
  std::int64_t to = 0;    ///< lines starting from here on are the next part's
  bool last = false;      ///< reads on to the end of the file
  char* block = nullptr;
  std::vector<std::uint32_t> prints;
  /// Where some of its lines start, a line each block, counted from 0 at its own first line.
  std::vector<LineStart> starts;
  std::int64_t lines_end = 0;  ///< just behind its last line
  bool hidden_rest = false;    ///< a 0x1A ended the readable data in this part
  LogStatus status;
};

// Hashes the lines of one part: those lying whole in the block in hand in batches
// (append_line_fingerprints), the one a block ends inside as its bytes go by, with the hash before
// its latest byte kept, so that a CR before the line end is left out without going back for it.
void hash_part(PrintPart& part) {
  std::int64_t offset = part.from > 0 ? part.from - 1 : 0;
  // Up to the first line end at or after from - 1, the bytes are the part before's line.
  bool skipping = part.from > 0;
  std::uint32_t hash = FINGERPRINT_BASIS;
  std::uint32_t before_last = FINGERPRINT_BASIS;
  char last = 0;
  std::int64_t line_bytes = 0;
  const auto end_line = [&] {
    part.prints.push_back(line_bytes > 0 && last == '\r' ? before_last : hash);
    hash = before_last = FINGERPRINT_BASIS;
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
    const auto here = [&] { return offset + (at - part.block); };
    if (offset == 0 && size >= UTF8_BOM.size() &&
        std::string_view(at, UTF8_BOM.size()) == UTF8_BOM) {
      // Part of the first line, but not of its fingerprint: recording never writes it.
      at += UTF8_BOM.size();
      line_bytes += static_cast<std::int64_t>(UTF8_BOM.size());
    }
    bool start_kept = false;  // a line start of this block is in part.starts
    while (at < end) {
      if (skipping) {
        at = past_line_end(at, end);
        skipping = at == end && end[-1] != '\n';
        continue;
      }
      if (line_bytes == 0) {
        // At a line's start: from the next part's start on, the lines are its own.
        if (!part.last && here() >= part.to) return;
        if (!start_kept) {
          part.starts.push_back({static_cast<std::int64_t>(part.prints.size()), here()});
          start_kept = true;
        }
        // The whole lines from here, without their line ends and a CR before them.
        std::array<std::string_view, 64> batch;
        std::size_t count = 0;
        bool ended = false;  // the next part's lines begin
        while (count < batch.size() && at < end) {
          if (!part.last && here() >= part.to) {
            ended = true;
            break;
          }
          const char* lf = find_line_end(at, end);
          if (!lf) break;
          std::string_view whole(at, static_cast<std::size_t>(lf - at));
          if (whole.ends_with('\r')) whole.remove_suffix(1);
          batch[count++] = whole;
          at = lf + 1;
        }
        append_line_fingerprints({batch.data(), count}, part.prints);
        if (count > 0) part.lines_end = here();
        if (ended) return;
        if (count > 0) continue;
      }
      const char* lf = find_line_end(at, end);
      const char* const stop = lf ? lf : end;
      line_bytes += stop - at;
      for (; at < stop; ++at) {
        before_last = hash;
        hash = (hash ^ static_cast<unsigned char>(*at)) * FINGERPRINT_PRIME;
        last = *at;
      }
      if (!lf) break;
      ++line_bytes;
      end_line();
      ++at;
      part.lines_end = here();
    }
    if (eof) {
      // The 0x1A lies in this part's lines, or before them: nothing behind it is read.
      part.hidden_rest = true;
      offset += static_cast<std::int64_t>(size);
      break;
    }
    offset += got;
  }
  // A last line without its line end is a line all the same, as every reader counts it.
  if (!skipping && line_bytes > 0) {
    end_line();
    part.lines_end = offset;
  }
}

}  // namespace

namespace {

// ---- The facts file's lines

// Hands every whole line of [from's first line start, to's) to `take`, read (read_written_fact,
// else read_fact_line), the day through `day`; a line longer than the block is put together in
// `joined`. A last line without its line end, a record torn by a crash, is no line.
template <typename Take>
LogStatus for_each_fact_line(FileHandle facts, std::int64_t from, std::int64_t to, bool last,
                             std::int64_t size, char* block, std::string& joined, FactDayCache& day,
                             Take&& take) {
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
      if (!open) {
        if (!last && offset + (at - block) >= to) return LOG_OK;
        FactLine line;
        const std::size_t taken =
            read_written_fact({at, static_cast<std::size_t>(end - at)}, day, line);
        if (taken > 0) {
          if (!take(line)) return LOG_OK;
          at += taken;
          continue;
        }
      }
      const char* const lf = find_line_end(at, end);
      if (!lf) {
        joined.append(at, static_cast<std::size_t>(end - at));
        open = true;
        break;
      }
      if (open) {
        joined.append(at, static_cast<std::size_t>(lf - at));
        if (!take(read_fact_line(joined, day))) return LOG_OK;
        joined.clear();
        open = false;
      } else if (!take(read_fact_line({at, static_cast<std::size_t>(lf - at)}, day))) {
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

// The log's lines hashed, in parts at once: each part's fingerprints as its thread left them,
// where some lines start (the last entry just behind the last line), and how many lines there
// are.
struct LogPrints {
  std::vector<std::vector<std::uint32_t>> parts;
  std::vector<std::int64_t> before;  ///< the lines before each part
  std::int64_t lines = 0;
  std::vector<LineStart> starts;
  /// Every line's fingerprint in one list, the line at position n at [n - 1]: for aligning.
  std::vector<std::uint32_t> whole() const {
    std::vector<std::uint32_t> all;
    all.reserve(static_cast<std::size_t>(lines));
    for (const std::vector<std::uint32_t>& part : parts)
      all.insert(all.end(), part.begin(), part.end());
    return all;
  }
};

// The fingerprint of a line looked up in the parts' lists, from the part of the line looked up
// before: a facts part's records name lines in order.
struct PrintLookup {
  const LogPrints* prints = nullptr;
  std::size_t part = 0;
  std::uint32_t at(std::int64_t line) {
    while (line > prints->before[part] + std::ssize(prints->parts[part])) ++part;
    while (line <= prints->before[part]) --part;
    return prints->parts[part][static_cast<std::size_t>(line - prints->before[part] - 1)];
  }
};

struct alignas(64) FactsPart {
  FileHandle facts;
  std::int64_t from = 0;
  std::int64_t to = 0;
  bool last = false;
  std::int64_t size = 0;
  char* block = nullptr;
  std::string joined;
  PrintLookup prints;
  std::vector<FactTime> marks;
  std::int64_t first_line = 0;  ///< the line of the part's first record; 0 for none
  std::int64_t last_line = 0;
  std::int64_t dated = 0;
  bool in_place = true;
  FactDayCache day;
  LogStatus status;
};

// Reads a part's records, each handed to `store` with the line it dates while all are in place.
template <typename Store>
void read_facts_part(FactsPart& part, Store& store) {
  const std::int64_t line_count = part.prints.prints->lines;
  part.status =
      for_each_fact_line(part.facts, part.from, part.to, part.last, part.size, part.block,
                         part.joined, part.day, [&part, &store, line_count](const FactLine& line) {
                           if (line.kind == FactLineKind::session) part.marks.push_back(line.time);
                           if (line.kind != FactLineKind::record) return true;
                           if (line.line <= part.last_line || line.line > line_count ||
                               part.prints.at(line.line) != line.fingerprint) {
                             part.in_place = false;
                             return false;
                           }
                           if (part.first_line == 0) part.first_line = line.line;
                           part.last_line = line.line;
                           ++part.dated;
                           store.take(line);
                           return true;
                         });
  store.finish();
}

// The parts write the lines their records name, which are their own while every record is in
// place; once one is not, another part may write the same line: each field is stored as an
// atomic, so that the writes are defined, and what they wrote is then dropped.
void store_date(LineDate& date, const LineDate& value) {
  std::atomic_ref<std::int64_t>(date.at).store(value.at, std::memory_order_relaxed);
  std::atomic_ref<std::int32_t>(date.offset).store(value.offset, std::memory_order_relaxed);
  std::atomic_ref<std::uint32_t>(date.rival).store(value.rival, std::memory_order_relaxed);
}

// Each record into the dates of the line it names, its rival by the part's own numbers.
struct alignas(64) DateStore {
  LineDate* dates = nullptr;
  Rivals rivals;
  void take(const FactLine& line) {
    store_date(dates[line.line - 1],
               {line.time.at, line.time.offset, rival_id(rivals, fact_rival(line.fields))});
  }
  void finish() {}
};

// Whether `filter` takes dated line `n`, recorded at `at`, its record naming the rival asked for
// where `rival_named`.
bool takes_dated(const FactFilter& filter, std::int64_t n, std::int64_t at, bool rival_named) {
  return n >= filter.first && n <= filter.last && n >= filter.run_first && n <= filter.run_last &&
         at >= filter.from && at < filter.before && (!filter.rival || rival_named);
}

// Each record's line into the chosen lines' bits where the filter takes it, and into the dated
// lines' bits, gathered a word at a time: only the words a part shares with the next are
// written by two.
struct alignas(64) ChoiceStore {
  const FactFilter* filter = nullptr;
  std::uint64_t* chosen = nullptr;
  std::uint64_t* dated = nullptr;
  bool rival_seen = false;  ///< a record names the rival asked for
  std::size_t word = SIZE_MAX;
  std::uint64_t chosen_bits = 0;
  std::uint64_t dated_bits = 0;
  void take(const FactLine& line) {
    const auto index = static_cast<std::size_t>(line.line - 1);
    if (index / 64 != word) {
      finish();
      word = index / 64;
    }
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    dated_bits |= bit;
    const bool named = filter->rival && fact_rival(line.fields) == *filter->rival;
    rival_seen |= named;
    if (takes_dated(*filter, line.line, line.time.at, named)) chosen_bits |= bit;
  }
  void finish() {
    if (word == SIZE_MAX) return;
    std::atomic_ref<std::uint64_t>(chosen[word]).fetch_or(chosen_bits, std::memory_order_relaxed);
    std::atomic_ref<std::uint64_t>(dated[word]).fetch_or(dated_bits, std::memory_order_relaxed);
    word = SIZE_MAX;
    chosen_bits = dated_bits = 0;
  }
};

// Every record read in one pass and aligned as align_facts aligns them: for a facts file whose
// records are not all in place.
LogStatus align_in_one_pass(FileHandle facts, std::int64_t size, char* block,
                            std::span<const std::uint32_t> prints, LineDates& dates) {
  std::vector<FactKey> keys;
  std::vector<LineDate> found;
  Rivals rivals;
  std::string joined;
  FactDayCache day;
  const LogStatus read =
      for_each_fact_line(facts, 0, size, true, size, block, joined, day, [&](const FactLine& line) {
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

LogStatus hash_log(const ScoreFile& file, std::int64_t part_bytes, LogPrints& prints) {
  if (!file.present) return LOG_OK;
  const LogResult<std::int64_t> size = file_size(file.handle);
  if (!size) return size.status;
  const Cut cut = cut_file(*size, part_bytes);
  const std::vector<std::int64_t>& starts = cut.starts;
  const std::size_t count = cut.parts();
  // Every buffer and list is made before the threads start (base/threads.h).
  std::unique_ptr<char[]> storage;
  char* const blocks = page_aligned_buffer(storage, cut.threads * READ_BLOCK_SIZE);
  std::vector<PrintPart> parts(count);
  for (std::size_t i = 0; i < count; ++i) {
    PrintPart& part = parts[i];
    part.file = &file;
    part.from = starts[i];
    part.to = starts[i + 1];
    part.last = i + 1 == count;
    // A line as recording writes it is some 40 bytes: room for lines of half that.
    part.prints.reserve(static_cast<std::size_t>((part.to - part.from) / 20 + 64));
    part.starts.reserve(static_cast<std::size_t>(
        (part.to - part.from) / static_cast<std::int64_t>(READ_BLOCK_SIZE) + 4));
  }
  run_parts(cut, [&parts, blocks](std::size_t i, std::size_t thread) {
    parts[i].block = blocks + thread * READ_BLOCK_SIZE;
    hash_part(parts[i]);
  });
  std::size_t starts_total = 0;
  for (const PrintPart& part : parts) {
    if (!part.status) return part.status;
    starts_total += part.starts.size();
    if (part.hidden_rest) break;
  }
  prints.starts.reserve(starts_total + 1);
  std::int64_t end = 0;
  for (PrintPart& part : parts) {
    for (const LineStart& start : part.starts) {
      prints.starts.push_back({prints.lines + start.line + 1, start.offset});
    }
    if (!part.prints.empty()) end = part.lines_end;
    prints.before.push_back(prints.lines);
    prints.lines += std::ssize(part.prints);
    prints.parts.push_back(std::move(part.prints));
    if (part.hidden_rest) break;
  }
  prints.starts.push_back({prints.lines + 1, end});
  return LOG_OK;
}

// A reading of the facts file beside the log in parts: the file open, for a second reading in
// one pass where the records are not all in place, and each part's state.
struct FactsReading {
  OpenFactsFile facts;  ///< a closed handle when the file is missing
  std::int64_t size = 0;
  std::vector<FactsPart> parts;
  std::unique_ptr<char[]> storage;
  bool in_place = true;  ///< false: what the stores took is to be dropped
};

// Opens the facts file beside the log (a link or a folder in its place is refused, as
// read_facts refuses it) and reads it in parts at once, each part's records handed to its own
// copy of stores[0], made before the threads start, while all are in place.
template <typename Store>
LogStatus read_facts_in_parts(const ScoreFile& file, std::int64_t part_bytes,
                              const LogPrints& prints, std::vector<Store>& stores,
                              FactsReading& reading) {
  const std::string path = facts_path(file.path);
  const LogResult<FileAccess> access = file_open_beside(path.c_str(), false, reading.facts.handle);
  if (access.value == FileAccess::missing) {
    reading.facts.handle = {};
    return access ? LOG_OK : LogStatus{LogFailure::refused, access.status.system_error};
  }
  const LogResult<std::int64_t> size = file_size(reading.facts.handle);
  if (!size) return size.status;
  reading.size = *size;
  const Cut cut = cut_file(*size, part_bytes);
  const std::vector<std::int64_t>& starts = cut.starts;
  const std::size_t count = cut.parts();
  char* const blocks = page_aligned_buffer(reading.storage, cut.threads * READ_BLOCK_SIZE);
  std::vector<FactsPart>& parts = reading.parts;
  parts.resize(count);
  stores.resize(count, stores.front());
  for (std::size_t i = 0; i < count; ++i) {
    FactsPart& part = parts[i];
    part.facts = reading.facts.handle;
    part.from = starts[i];
    part.to = starts[i + 1];
    part.last = i + 1 == count;
    part.size = *size;
    part.block = blocks;
    part.joined.reserve(256);
    part.prints = {&prints};
  }
  run_parts(cut, [&parts, &stores, blocks](std::size_t i, std::size_t thread) {
    parts[i].block = blocks + thread * READ_BLOCK_SIZE;
    read_facts_part(parts[i], stores[i]);
  });
  std::int64_t before = 0;  // the last line the parts before dated
  for (const FactsPart& part : parts) {
    if (!part.status) return part.status;
    if (!part.in_place || (part.first_line != 0 && part.first_line <= before)) {
      reading.in_place = false;
    }
    if (part.last_line != 0) before = part.last_line;
  }
  return LOG_OK;
}

}  // namespace

namespace {

// read_line_dates, the log's fingerprints kept in `prints`.
LogStatus date_lines(const ScoreFile& file, LineDates& dates, std::int64_t part_bytes,
                     LogPrints& prints) {
  dates = {};
  if (const LogStatus hashed = hash_log(file, part_bytes, prints); !hashed) return hashed;
  dates.lines.assign(static_cast<std::size_t>(prints.lines), LineDate{});
  std::vector<DateStore> stores(1, DateStore{dates.lines.data(), {}});
  FactsReading reading;
  if (const LogStatus read = read_facts_in_parts(file, part_bytes, prints, stores, reading);
      !read || reading.facts.handle.fd < 0) {
    return read;
  }
  const std::vector<FactsPart>& parts = reading.parts;
  if (!reading.in_place) {
    const LogStatus aligned = align_in_one_pass(reading.facts.handle, reading.size, parts[0].block,
                                                prints.whole(), dates);
    sort_marks(dates);
    return aligned;
  }
  // Each part named its rivals by its own numbers: they become the whole file's.
  Rivals rivals;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const FactsPart& part = parts[i];
    dates.dated += part.dated;
    dates.session_marks.insert(dates.session_marks.end(), part.marks.begin(), part.marks.end());
    if (stores[i].rivals.names.empty()) continue;
    std::vector<std::uint32_t> renumbered;
    for (const std::string& name : stores[i].rivals.names) {
      renumbered.push_back(rival_id(rivals, name));
    }
    for (std::int64_t n = part.first_line; n <= part.last_line && n > 0; ++n) {
      LineDate& date = dates.lines[static_cast<std::size_t>(n - 1)];
      if (date.rival != NO_RIVAL) date.rival = renumbered[date.rival];
    }
  }
  dates.rivals.assign(rivals.names.begin(), rivals.names.end());
  sort_marks(dates);
  return LOG_OK;
}

}  // namespace

LogStatus read_line_dates(const ScoreFile& file, LineDates& dates, std::int64_t part_bytes,
                          std::vector<std::uint32_t>* fingerprints) {
  if (fingerprints) fingerprints->clear();
  LogPrints prints;
  const LogStatus read = date_lines(file, dates, part_bytes, prints);
  if (read && fingerprints) *fingerprints = prints.whole();
  return read;
}

void choose_dated(const LineDates& dates, const FactFilter& filter, LineChoice& choice,
                  bool& rival_known) {
  const auto lines = static_cast<std::int64_t>(dates.lines.size());
  std::uint32_t rival = NO_RIVAL;
  rival_known = false;
  if (filter.rival) {
    const auto found = std::find(dates.rivals.begin(), dates.rivals.end(), *filter.rival);
    rival_known = found != dates.rivals.end();
    if (rival_known) rival = static_cast<std::uint32_t>(found - dates.rivals.begin());
  }
  choice = {};
  choice.chosen.resize(lines);
  if (filter.by_date) choice.undated.resize(lines);
  const std::int64_t to = std::min(lines, filter.last);
  for (std::int64_t n = std::max<std::int64_t>(1, filter.first); n <= to; ++n) {
    const LineDate& date = dates.lines[static_cast<std::size_t>(n - 1)];
    if (!date.dated()) {
      if (filter.by_date) choice.undated.add(n);
      continue;
    }
    if (takes_dated(filter, n, date.at, rival != NO_RIVAL && date.rival == rival)) {
      choice.chosen.add(n);
    }
  }
  settle_choice(choice);
}

LogStatus choose_by_facts(const ScoreFile& file, const FactFilter& filter, LineChoice& choice,
                          bool& rival_known, std::int64_t part_bytes) {
  choice = {};
  rival_known = false;
  LogPrints prints;
  if (const LogStatus hashed = hash_log(file, part_bytes, prints); !hashed) return hashed;
  const std::int64_t lines = prints.lines;
  choice.chosen.resize(lines);
  LineSet dated;
  dated.resize(lines);

  std::vector<ChoiceStore> stores(
      1, ChoiceStore{&filter, choice.chosen.bits.data(), dated.bits.data()});
  FactsReading reading;
  if (const LogStatus read = read_facts_in_parts(file, part_bytes, prints, stores, reading);
      !read) {
    return read;
  }
  if (!reading.in_place) {
    // Lines inserted, deleted or edited by hand: aligned as every reading of dates aligns.
    LineDates dates;
    if (const LogStatus read = read_line_dates(file, dates, part_bytes); !read) return read;
    choose_dated(dates, filter, choice, rival_known);
    return LOG_OK;
  }
  for (const ChoiceStore& store : stores) rival_known |= store.rival_seen;
  if (filter.by_date) {
    // The undated lines of the range: every line there but the dated ones.
    choice.undated.resize(lines);
    const std::int64_t to = std::min(lines, filter.last);
    for (std::int64_t n = std::max<std::int64_t>(1, filter.first); n <= to;) {
      const auto word = static_cast<std::size_t>((n - 1) / 64);
      const std::int64_t word_first = static_cast<std::int64_t>(word) * 64 + 1;
      const std::int64_t word_last = std::min(word_first + 63, to);
      std::uint64_t range = ~std::uint64_t{0};
      range <<= n - word_first;
      if (word_last - word_first < 63)
        range &= (std::uint64_t{1} << (word_last - word_first + 1)) - 1;
      choice.undated.bits[word] = range & ~dated.bits[word];
      n = word_last + 1;
    }
  }
  settle_choice(choice);
  choice.starts = std::move(prints.starts);
  return LOG_OK;
}

bool facts_file_there(const ScoreFile& file) {
  FileIdentity identity;
  return path_identity(facts_path(file.path).c_str(), identity);
}
