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
#include "log/score_line.h"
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
  /// Each line's fields, as the log's reader finds them, beside its fingerprint: where the
  /// chosen lines are counted, they are counted from here rather than read again.
  std::vector<LineFields> fields;
  bool with_fields = true;  ///< false: the fields are not wanted, and not found
  std::string scratch;      ///< a line's bytes without their CR bytes, as text mode reads them
  /// Where some of its lines start, a line each block, counted from 0 at its own first line.
  std::vector<LineStart> starts;
  std::int64_t lines_end = 0;  ///< just behind its last line
  bool hidden_rest = false;    ///< a 0x1A ended the readable data in this part
  LogStatus status;
};

// The fields of one line as the log's reader finds them: by position where it is in the written
// shape, else searched in text mode, its CR bytes gone, as one piece (`line` with its line end,
// where it has one).
LineFields fields_of_line(std::string_view line, std::string& scratch) {
  LineFields fields{};
  if (read_written_lines(line, {&fields, 1}).lines == 1) return fields;
  scratch.assign(line);
  scratch.resize(drop_carriage_returns(scratch));
  FieldScanner scanner;
  scan_piece(scanner, scratch, true);
  return scanned_fields(scanner);
}

// The fields of the lines from `begin` on, each line ending just before the next one's start
// (`begins`, the last just behind the last line): the lines in the written shape by position in
// one run, as the reader takes them, any other line on its own.
void fields_of_lines(std::span<const char* const> begins, std::string& scratch,
                     std::vector<LineFields>& fields) {
  const std::size_t count = begins.size() - 1;
  std::array<LineFields, 64> found;
  std::size_t i = 0;
  while (i < count) {
    const std::string_view run(begins[i], static_cast<std::size_t>(begins[count] - begins[i]));
    const std::size_t written =
        read_written_lines(run, {found.data(), std::min(found.size(), count - i)}).lines;
    fields.insert(fields.end(), found.begin(),
                  found.begin() + static_cast<std::ptrdiff_t>(written));
    i += written;
    if (i == count) break;
    fields.push_back(
        fields_of_line({begins[i], static_cast<std::size_t>(begins[i + 1] - begins[i])}, scratch));
    ++i;
  }
}

// Hashes the lines of one part: those lying whole in the block in hand in batches
// (append_line_fingerprints), the one a block ends inside as its bytes go by, with the hash
// before its latest byte kept, so that a CR before the line end is left out without going back for
// it. Each line's fields are found on the way, as the reader finds them: a byte order mark is not
// part of the first line's fingerprint, but it is of the bytes its fields are searched in.
void hash_part(PrintPart& part) {
  std::int64_t offset = part.from > 0 ? part.from - 1 : 0;
  // Up to the first line end at or after from - 1, the bytes are the part before's line.
  bool skipping = part.from > 0;
  std::uint32_t hash = FINGERPRINT_BASIS;
  std::uint32_t before_last = FINGERPRINT_BASIS;
  char last = 0;
  std::int64_t line_bytes = 0;
  bool marked = false;  // the first line, behind a byte order mark, has not ended
  // The fields of a line that a block ends inside, its pieces searched as they go by.
  FieldScanner scanner;
  bool scanning = false;
  const auto scan = [&](std::string_view piece, bool ends_line) {
    if (!part.with_fields) return;
    if (!scanning && marked) scan_piece(scanner, UTF8_BOM);
    scanning = true;
    part.scratch.assign(piece);
    part.scratch.resize(drop_carriage_returns(part.scratch));
    scan_piece(scanner, part.scratch, ends_line);
  };
  const auto end_line = [&] {
    part.prints.push_back(line_bytes > 0 && last == '\r' ? before_last : hash);
    if (part.with_fields) part.fields.push_back(scanned_fields(scanner));
    scanner = {};
    scanning = marked = false;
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
      marked = true;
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
        std::array<const char*, 65> begins;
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
          begins[count] = at;
          batch[count++] = whole;
          at = lf + 1;
        }
        begins[count] = at;
        append_line_fingerprints({batch.data(), count}, part.prints);
        if (part.with_fields)
          fields_of_lines({begins.data(), count + 1}, part.scratch, part.fields);
        if (count > 0) part.lines_end = here();
        if (ended) return;
        if (count > 0) continue;
      }
      const char* lf = find_line_end(at, end);
      const char* const stop = lf ? lf : end;
      line_bytes += stop - at;
      scan({at, static_cast<std::size_t>((lf ? lf + 1 : end) - at)}, lf != nullptr);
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
    scan({}, true);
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
  std::vector<std::vector<LineFields>> fields;  ///< the fields of the same lines
  std::vector<std::int64_t> before;             ///< the lines before each part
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
  PrintLookup prints;  ///< none while the log is being hashed at the same time
  /// Without the log's fingerprints yet: the fingerprints the records name, and where each run
  /// of records naming consecutive lines starts (its first line, its first in `named`), checked
  /// once the log is hashed (named_in_place).
  std::vector<std::uint32_t> named;
  std::vector<std::pair<std::int64_t, std::size_t>> runs;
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
  const bool hashed = part.prints.prints != nullptr;
  const std::int64_t line_count = hashed ? part.prints.prints->lines : 0;
  part.status = for_each_fact_line(
      part.facts, part.from, part.to, part.last, part.size, part.block, part.joined, part.day,
      [&part, &store, line_count, hashed](const FactLine& line) {
        if (line.kind == FactLineKind::session) part.marks.push_back(line.time);
        if (line.kind != FactLineKind::record) return true;
        if (line.line <= part.last_line ||
            (hashed && (line.line > line_count || part.prints.at(line.line) != line.fingerprint))) {
          part.in_place = false;
          return false;
        }
        if (!hashed) {
          if (part.runs.empty() || line.line != part.last_line + 1) {
            part.runs.push_back({line.line, part.named.size()});
          }
          part.named.push_back(line.fingerprint);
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

// Each record's line into the part's own bits of the chosen lines where the filter takes it,
// and of the dated lines, from the word of its first record on: the log's line count is not
// known while the part is read, and no two parts write the same word.
struct alignas(64) ChoiceStore {
  const FactFilter* filter = nullptr;
  bool rival_seen = false;  ///< a record names the rival asked for
  std::size_t first_word = SIZE_MAX;
  std::vector<std::uint64_t> chosen;
  std::vector<std::uint64_t> dated;
  void take(const FactLine& line) {
    const auto index = static_cast<std::size_t>(line.line - 1);
    if (first_word == SIZE_MAX) first_word = index / 64;
    const std::size_t word = index / 64 - first_word;
    if (word >= chosen.size()) {
      chosen.resize(word + 1);
      dated.resize(word + 1);
    }
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    dated[word] |= bit;
    const bool named = filter->rival && fact_rival(line.fields) == *filter->rival;
    rival_seen |= named;
    if (takes_dated(*filter, line.line, line.time.at, named)) chosen[word] |= bit;
  }
  void finish() {}
  // Its bits into the whole log's, which hold every line it dates.
  void add_to(LineSet& chosen_lines, LineSet& dated_lines) const {
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      chosen_lines.bits[first_word + i] |= chosen[i];
      dated_lines.bits[first_word + i] |= dated[i];
    }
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

// The log's parts to hash, each with its lists made before the threads start
// (base/threads.h).
struct LogHashing {
  Cut cut;
  std::vector<PrintPart> parts;
};

LogStatus cut_log(const ScoreFile& file, std::int64_t part_bytes, bool with_fields,
                  LogHashing& hashing) {
  const LogResult<std::int64_t> size = file_size(file.handle);
  if (!size) return size.status;
  hashing.cut = cut_file(*size, part_bytes);
  const std::vector<std::int64_t>& starts = hashing.cut.starts;
  const std::size_t count = hashing.cut.parts();
  hashing.parts.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    PrintPart& part = hashing.parts[i];
    part.file = &file;
    part.from = starts[i];
    part.to = starts[i + 1];
    part.last = i + 1 == count;
    // A line as recording writes it is some 40 bytes: room for lines of half that.
    part.prints.reserve(static_cast<std::size_t>((part.to - part.from) / 20 + 64));
    part.with_fields = with_fields;
    if (with_fields) part.fields.reserve(part.prints.capacity());
    part.scratch.reserve(256);
    part.starts.reserve(static_cast<std::size_t>(
        (part.to - part.from) / static_cast<std::int64_t>(READ_BLOCK_SIZE) + 4));
  }
  return LOG_OK;
}

// The hashed parts' fingerprints, fields and line starts as the whole log's.
LogStatus gather_prints(std::vector<PrintPart>& parts, LogPrints& prints) {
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
    prints.fields.push_back(std::move(part.fields));
    if (part.hidden_rest) break;
  }
  prints.starts.push_back({prints.lines + 1, end});
  return LOG_OK;
}

LogStatus hash_log(const ScoreFile& file, std::int64_t part_bytes, bool with_fields,
                   LogPrints& prints) {
  if (!file.present) return LOG_OK;
  LogHashing hashing;
  if (const LogStatus cut = cut_log(file, part_bytes, with_fields, hashing); !cut) return cut;
  std::unique_ptr<char[]> storage;
  char* const blocks = page_aligned_buffer(storage, hashing.cut.threads * READ_BLOCK_SIZE);
  run_parts(hashing.cut, [&hashing, blocks](std::size_t i, std::size_t thread) {
    hashing.parts[i].block = blocks + thread * READ_BLOCK_SIZE;
    hash_part(hashing.parts[i]);
  });
  return gather_prints(hashing.parts, prints);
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
// read_facts refuses it) and cuts it into parts, each part's records to be handed to its own
// copy of stores[0], made here before the threads start; `prints` are the log's fingerprints
// the records are checked against as they are read, or none, to check them once both files are
// read (named_in_place).
template <typename Store>
LogStatus cut_facts(const ScoreFile& file, std::int64_t part_bytes, const LogPrints* prints,
                    std::vector<Store>& stores, FactsReading& reading, Cut& cut) {
  const std::string path = facts_path(file.path);
  const LogResult<FileAccess> access = file_open_beside(path.c_str(), false, reading.facts.handle);
  if (access.value == FileAccess::missing) {
    reading.facts.handle = {};
    return access ? LOG_OK : LogStatus{LogFailure::refused, access.status.system_error};
  }
  const LogResult<std::int64_t> size = file_size(reading.facts.handle);
  if (!size) return size.status;
  reading.size = *size;
  cut = cut_file(*size, part_bytes);
  const std::vector<std::int64_t>& starts = cut.starts;
  const std::size_t count = cut.parts();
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
    part.joined.reserve(256);
    part.prints = {prints};
    if (!prints) {
      // A record as recording writes it is some 44 bytes: room for records of half that.
      part.named.reserve(static_cast<std::size_t>((part.to - part.from) / 22 + 64));
    }
  }
  return LOG_OK;
}

// Whether the parts read found every record in place, each part after the one before.
LogStatus settle_facts(FactsReading& reading) {
  std::int64_t before = 0;  // the last line the parts before dated
  for (const FactsPart& part : reading.parts) {
    if (!part.status) return part.status;
    if (!part.in_place || (part.first_line != 0 && part.first_line <= before)) {
      reading.in_place = false;
    }
    if (part.last_line != 0) before = part.last_line;
  }
  return LOG_OK;
}

// Reads the facts file beside the log in parts at once, each record checked against `prints`
// as it is read (cut_facts).
template <typename Store>
LogStatus read_facts_in_parts(const ScoreFile& file, std::int64_t part_bytes,
                              const LogPrints& prints, std::vector<Store>& stores,
                              FactsReading& reading) {
  Cut cut;
  if (const LogStatus opened = cut_facts(file, part_bytes, &prints, stores, reading, cut);
      !opened || reading.facts.handle.fd < 0) {
    return opened;
  }
  char* const blocks = page_aligned_buffer(reading.storage, cut.threads * READ_BLOCK_SIZE);
  std::vector<FactsPart>& parts = reading.parts;
  run_parts(cut, [&parts, &stores, blocks](std::size_t i, std::size_t thread) {
    parts[i].block = blocks + thread * READ_BLOCK_SIZE;
    read_facts_part(parts[i], stores[i]);
  });
  return settle_facts(reading);
}

// Whether the fingerprints a part's records named, read before the log was hashed, are the
// lines' own.
bool named_in_place(const FactsPart& part, const LogPrints& prints) {
  for (std::size_t r = 0; r < part.runs.size(); ++r) {
    std::int64_t line = part.runs[r].first;
    std::size_t at = part.runs[r].second;
    const std::size_t end = r + 1 < part.runs.size() ? part.runs[r + 1].second : part.named.size();
    if (line + static_cast<std::int64_t>(end - at) - 1 > prints.lines) return false;
    while (at < end) {
      // The part of the log's fingerprints that holds `line`, and as much of the run as it holds.
      const auto p = static_cast<std::size_t>(
          std::upper_bound(prints.before.begin(), prints.before.end(), line - 1) -
          prints.before.begin() - 1);
      const std::vector<std::uint32_t>& held = prints.parts[p];
      const auto from = static_cast<std::size_t>(line - prints.before[p] - 1);
      const std::size_t count = std::min(end - at, held.size() - from);
      if (!std::equal(part.named.begin() + static_cast<std::ptrdiff_t>(at),
                      part.named.begin() + static_cast<std::ptrdiff_t>(at + count),
                      held.begin() + static_cast<std::ptrdiff_t>(from))) {
        return false;
      }
      at += count;
      line += static_cast<std::int64_t>(count);
    }
  }
  return true;
}

}  // namespace

namespace {

// read_line_dates, the log's fingerprints kept in `prints`, and its lines' fields where
// `with_fields`.
LogStatus date_lines(const ScoreFile& file, LineDates& dates, std::int64_t part_bytes,
                     bool with_fields, LogPrints& prints) {
  dates = {};
  if (const LogStatus hashed = hash_log(file, part_bytes, with_fields, prints); !hashed) {
    return hashed;
  }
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
                          std::vector<std::uint32_t>* fingerprints, KeptLines* kept) {
  if (fingerprints) fingerprints->clear();
  if (kept) *kept = {};
  LogPrints prints;
  const LogStatus read = date_lines(file, dates, part_bytes, kept != nullptr, prints);
  if (read && fingerprints) *fingerprints = prints.whole();
  if (read && kept) *kept = {std::move(prints.starts), std::move(prints.fields)};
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

namespace {

// Both files read at once: the log's parts hashed and the facts file's read by the same
// threads, each taking the next part of either, the records' fingerprints checked once both are
// read. The facts file's parts do not wait for the log's, so the reading takes about as long as
// the longer of the two rather than both one after the other.
LogStatus hash_and_read_facts(const ScoreFile& file, std::int64_t part_bytes, LogPrints& prints,
                              std::vector<ChoiceStore>& stores, FactsReading& reading) {
  LogHashing hashing;
  if (file.present) {
    if (const LogStatus cut = cut_log(file, part_bytes, true, hashing); !cut) return cut;
  }
  Cut facts_cut;
  if (const LogStatus opened = cut_facts(file, part_bytes, nullptr, stores, reading, facts_cut);
      !opened) {
    return opened;
  }
  const std::size_t hash_parts = hashing.parts.size();
  const std::size_t facts_parts = reading.parts.size();
  const std::size_t threads = std::max<std::size_t>(
      1, std::min(core_count(), (hash_parts > 0 ? hashing.cut.threads : 0) +
                                    (facts_parts > 0 ? facts_cut.threads : 0)));
  char* const blocks = page_aligned_buffer(reading.storage, threads * READ_BLOCK_SIZE);
  std::atomic<std::size_t> next{0};
  run_at_once(threads, [&](std::size_t thread) {
    char* const block = blocks + thread * READ_BLOCK_SIZE;
    for (std::size_t i;
         (i = next.fetch_add(1, std::memory_order_relaxed)) < hash_parts + facts_parts;) {
      if (i < hash_parts) {
        hashing.parts[i].block = block;
        hash_part(hashing.parts[i]);
      } else {
        FactsPart& part = reading.parts[i - hash_parts];
        part.block = block;
        read_facts_part(part, stores[i - hash_parts]);
      }
    }
  });
  if (const LogStatus hashed = gather_prints(hashing.parts, prints); !hashed) return hashed;
  if (const LogStatus read = settle_facts(reading); !read) return read;
  for (const FactsPart& part : reading.parts) {
    if (reading.in_place && !named_in_place(part, prints)) reading.in_place = false;
  }
  return LOG_OK;
}

}  // namespace

LogStatus choose_by_facts(const ScoreFile& file, const FactFilter& filter, LineChoice& choice,
                          bool& rival_known, std::int64_t part_bytes) {
  choice = {};
  rival_known = false;
  LogPrints prints;
  std::vector<ChoiceStore> stores(1);
  stores[0].filter = &filter;
  FactsReading reading;
  if (const LogStatus read = hash_and_read_facts(file, part_bytes, prints, stores, reading);
      !read) {
    return read;
  }
  if (!reading.in_place) {
    // Lines inserted, deleted or edited by hand: aligned as every reading of dates aligns, to
    // the fingerprints in hand.
    LineDates dates;
    if (const LogStatus aligned = align_in_one_pass(reading.facts.handle, reading.size,
                                                    reading.parts[0].block, prints.whole(), dates);
        !aligned) {
      return aligned;
    }
    choose_dated(dates, filter, choice, rival_known);
    choice.starts = std::move(prints.starts);
    choice.fields = std::move(prints.fields);
    return LOG_OK;
  }
  const std::int64_t lines = prints.lines;
  choice.chosen.resize(lines);
  LineSet dated;
  dated.resize(lines);
  for (const ChoiceStore& store : stores) {
    rival_known |= store.rival_seen;
    store.add_to(choice.chosen, dated);
  }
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
  choice.fields = std::move(prints.fields);
  return LOG_OK;
}

bool facts_file_there(const ScoreFile& file) {
  FileIdentity identity;
  return path_identity(facts_path(file.path).c_str(), identity);
}
