// How the facts are read in order. align_facts gives each record its own line while every
// record so far stood at its own line with its fingerprint, positions rising, and no later record
// has a position it passed: lines 1..k then have exactly the records before, whatever follows, and
// a line between two such records is undated. So a chunk of the log that finds every record of
// its lines in place, its last line dated (or no record at all behind it), is right as it is,
// and goes out before the rest of the facts file is read.
//
// Two things a chunk cannot see for itself are settled first, in one look over the facts file
// in parts at once: that the positions rise from the first record to the last (every line that
// starts with digits is taken for a record here, which can only find more to check), and where
// the records of each stretch of lines begin, one position and offset every INDEX_BYTES. A
// chunk finds its first record from that index, reads its records forward beside its lines,
// checks each fingerprint against its line's, and notes where its records end; the chunks'
// records must follow one another without a gap, checked as they go out. Lines before the first
// record are undated only if that record is in place: it is checked against its line once,
// before the reading. A chunk that ends in undated lines with a record behind it further on
// cannot be shown right, nor one with a record out of place: from its first line on, the export
// is read again from the facts aligned in full (read_line_dates), as every reading after a hand
// edit is.
#include "log/facts_in_order.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "log/facts.h"
#include "log/file.h"
#include "log/line_dates.h"
#include "log/line_reader_state.h"
#include "log/read_in_order.h"
#include "log/text_mode.h"

namespace {

// One entry of the index for every this many bytes of the facts file: a chunk reads at most
// this much before its first record.
constexpr std::int64_t INDEX_BYTES = 2048;

// How many parts a thread's share of the facts file is looked over in.
constexpr std::size_t PARTS_A_THREAD = 4;

// The most digits of a record's position (read_fact_line).
constexpr std::size_t POSITION_DIGITS = 18;

// A record's layout needs this much of a line before read_written_fact reads it by position.
constexpr std::size_t WRITTEN_ROOM = 64;

// The least a read of the facts takes: the way from an index entry to a chunk's first record,
// and a few records.
constexpr std::size_t LEAST_READ = 8192;

struct IndexEntry {
  std::int64_t position = 0;
  std::int64_t offset = 0;
};

}  // namespace

struct FactsOverview {
  FileHandle handle;
  bool present = false;
  std::int64_t size = 0;
  bool rising = true;  ///< the positions of the lines that start with digits rise throughout
  std::vector<IndexEntry> index;
  std::int64_t first_digits = -1;  ///< where the first line that starts with digits lies
  std::int64_t first_record = 0;   ///< where the first record lies; `size` when there is none
  std::int64_t first_line = 0;     ///< its position
  std::uint32_t first_print = 0;
  std::int64_t records_bytes = 0;  ///< about how many bytes a record takes, for reading ahead
  ~FactsOverview() {
    if (present) file_close(handle);
  }
};

FactsInOrder::FactsInOrder() = default;
FactsInOrder::~FactsInOrder() = default;

namespace {

// ---- The look over the facts file

struct alignas(64) OverviewPart {
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::int64_t first = 0;  ///< the first position met, 0 for none
  std::int64_t first_offset = -1;
  std::int64_t last = 0;
  std::int64_t lines = 0;
  bool rising = true;
  std::vector<IndexEntry> index;
  LogStatus status;
};

// The position a line starting with digits names: its leading digits; none for a line that
// does not start with one, or with more than a position has (no record, either way).
std::optional<std::int64_t> leading_position(const char* at, const char* end) {
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; at < end && *at >= '0' && *at <= '9'; ++at, ++digits) {
    if (digits == POSITION_DIGITS) return std::nullopt;
    value = value * 10 + (*at - '0');
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// A line naming position `p` met at `offset` of the file, in the part's order.
void meet_position(OverviewPart& part, std::int64_t p, std::int64_t offset) {
  part.rising &= p > part.last;
  if (part.first == 0) {
    part.first = p;
    part.first_offset = offset;
  }
  part.last = p;
}

// Looks over the lines that start in [from, to): a line starts at 0 or behind a line end. A last
// line without its line end is a torn record, and no line.
void look_over_part(const FactsOverview& o, OverviewPart& part, char* block) {
  std::int64_t offset = part.from > 0 ? part.from - 1 : 0;
  bool skipping = part.from > 0;  // the bytes up to the first line end are the part before's
  std::int64_t next_index = part.from;
  while (offset < o.size) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(READ_BLOCK_SIZE), o.size - offset));
    const LogResult<std::int64_t> read = file_read_at(o.handle, offset, {block, want});
    if (!read) {
      part.status = read.status;
      return;
    }
    if (*read == 0) {
      part.status = {LogFailure::read, 0};
      return;
    }
    const char* at = block;
    const char* const end = block + *read;
    if (skipping) {
      const char* const lf = find_line_end(at, end);
      if (!lf) {
        offset += *read;
        continue;
      }
      at = lf + 1;
      skipping = false;
    }
    while (at < end) {
      const std::int64_t here = offset + (at - block);
      if (here >= part.to) return;
      const char* const lf = find_line_end(at, end);
      if (!lf) {
        // A line longer than the block is looked through from its start, a block at a time.
        if (at == block) {
          offset += *read;
          skipping = true;
          if (const std::optional<std::int64_t> p = leading_position(block, end)) {
            meet_position(part, *p, here);
          }
        }
        break;
      }
      if (const std::optional<std::int64_t> p = leading_position(at, lf)) {
        meet_position(part, *p, here);
        ++part.lines;
        if (here >= next_index) {
          part.index.push_back({*p, here});
          next_index = here + INDEX_BYTES;
        }
      }
      at = lf + 1;
    }
    if (skipping) continue;
    offset += at - block;
  }
}

LogStatus look_over(FactsOverview& o, std::int64_t part_bytes) {
  const std::size_t threads = std::max<std::size_t>(1, parts_for(o.size, part_bytes));
  const std::size_t count = threads == 1 ? 1 : threads * PARTS_A_THREAD;
  std::vector<OverviewPart> parts(count);
  for (std::size_t i = 0; i < count; ++i) {
    parts[i].from = o.size * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(count);
    parts[i].to = o.size * static_cast<std::int64_t>(i + 1) / static_cast<std::int64_t>(count);
    parts[i].index.reserve(static_cast<std::size_t>((parts[i].to - parts[i].from) / INDEX_BYTES) +
                           2);
  }
  std::unique_ptr<char[]> storage;
  char* const blocks = page_aligned_buffer(storage, threads * READ_BLOCK_SIZE);
  std::atomic<std::size_t> next{0};
  run_at_once(threads, [&](std::size_t thread) {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      look_over_part(o, parts[i], blocks + thread * READ_BLOCK_SIZE);
    }
  });
  std::int64_t last = 0;
  std::int64_t lines = 0;
  for (const OverviewPart& part : parts) {
    if (!part.status) return part.status;
    if (part.first == 0) continue;
    if (!part.rising || part.first <= last) o.rising = false;
    if (o.first_digits < 0) o.first_digits = part.first_offset;
    last = part.last;
    lines += part.lines;
    o.index.insert(o.index.end(), part.index.begin(), part.index.end());
  }
  o.records_bytes = lines > 0 ? std::max<std::int64_t>(1, o.size / lines) : 64;
  return LOG_OK;
}

// ---- Reading the facts file's lines from where a chunk's records begin

// The facts file's bytes in hand for one chunk: those from `at` on, read as they are wanted;
// what a batch has viewed is kept until the next batch.
struct FactsCursor {
  const FactsOverview* overview = nullptr;
  std::unique_ptr<char[]> storage;
  char* bytes = nullptr;
  std::size_t capacity = 0;
  std::int64_t bytes_at = 0;  ///< where bytes[0] lies in the file
  std::size_t next = 0;       ///< the next line to read
  std::size_t end = 0;        ///< the bytes read
  FactDayCache day;
  LogStatus status;

  std::int64_t offset() const { return bytes_at + static_cast<std::int64_t>(next); }
  bool at_end() const { return bytes_at + static_cast<std::int64_t>(end) >= overview->size; }
};

void start_cursor(FactsCursor& c, std::int64_t offset) {
  c.bytes_at = offset;
  c.next = c.end = 0;
  c.status = LOG_OK;
}

// Reads at least `wanted` more bytes, if the file has them, keeping those from `keep` on (at the
// front, unless `keep` is none of them). False on a read failure.
bool read_more(FactsCursor& c, std::size_t keep, std::size_t wanted) {
  if (keep > 0) {
    std::memmove(c.bytes, c.bytes + keep, c.end - keep);
    c.bytes_at += static_cast<std::int64_t>(keep);
    c.next -= keep;
    c.end -= keep;
  }
  const std::int64_t left = c.overview->size - (c.bytes_at + static_cast<std::int64_t>(c.end));
  const std::size_t want = static_cast<std::size_t>(
      std::min<std::int64_t>(left, static_cast<std::int64_t>(std::max(wanted, LEAST_READ))));
  if (c.end + want > c.capacity) {
    // A batch of records longer than the room made for it: rare, and grown for it alone.
    const std::size_t capacity = std::max(c.capacity * 2, c.end + want);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(grown.get(), c.bytes, c.end);
    c.storage = std::move(grown);
    c.bytes = c.storage.get();
    c.capacity = capacity;
  }
  const LogStatus read = file_read_exactly(
      c.overview->handle, c.bytes_at + static_cast<std::int64_t>(c.end), {c.bytes + c.end, want});
  if (!read) {
    c.status = read;
    return false;
  }
  c.end += want;
  return true;
}

// The next record from the cursor on, with where its line starts (an offset into the bytes in
// hand); false at the end of the file, or on a read failure (then `status`). Lines that are no
// record are passed over; `keep` is kept if more must be read, and moves with the bytes.
bool next_record(FactsCursor& c, std::size_t& keep, FactLine& record, std::size_t& at) {
  for (;;) {
    if (c.end - c.next < WRITTEN_ROOM && !c.at_end()) {
      if (!read_more(c, keep, 0)) return false;
      keep = 0;
    }
    if (c.next == c.end) return false;
    const std::string_view rest(c.bytes + c.next, c.end - c.next);
    if (const std::size_t taken = read_written_fact(rest, c.day, record)) {
      at = c.next;
      c.next += taken;
      return true;
    }
    const char* const lf = find_line_end(rest.data(), rest.data() + rest.size());
    if (!lf) {
      // A last line without its line end is a torn record: the end.
      if (c.at_end()) return false;
      if (!read_more(c, keep, rest.size() + READ_BLOCK_SIZE)) return false;
      keep = 0;
      continue;
    }
    const std::size_t line_at = c.next;
    c.next = static_cast<std::size_t>(lf - c.bytes) + 1;
    record = read_fact_line({rest.data(), static_cast<std::size_t>(lf - rest.data())}, c.day);
    if (record.kind == FactLineKind::record) {
      at = line_at;
      return true;
    }
  }
}

// The first record of the file and where it lies, for the lines before it.
LogStatus find_first_record(FactsOverview& o) {
  o.first_record = o.size;
  if (o.first_digits < 0) return LOG_OK;
  FactsCursor c;
  c.overview = &o;
  c.capacity = 2 * READ_BLOCK_SIZE;
  c.storage = std::make_unique_for_overwrite<char[]>(c.capacity);
  c.bytes = c.storage.get();
  start_cursor(c, o.first_digits);
  std::size_t keep = 0;
  FactLine record;
  std::size_t at = 0;
  if (next_record(c, keep, record, at)) {
    o.first_record = c.bytes_at + static_cast<std::int64_t>(at);
    o.first_line = record.line;
    o.first_print = record.fingerprint;
  }
  return c.status;
}

// Whether line `line` of the log has `print` for its fingerprint, read where it lies.
LogResult<bool> line_has_print(const ScoreFile& file, std::int64_t line, std::uint32_t print) {
  ReaderState reader;
  if (const LogStatus started = start_reading(reader, file, {std::nullopt, line, line}); !started) {
    return {false, started};
  }
  const std::int64_t offset = reading_at(reader);
  LineBatch batch;
  if (!read_batch(reader, batch) || batch.first_line != line) {
    return {false, reading_status(reader)};
  }
  std::string bytes(READ_BLOCK_SIZE, '\0');
  const LogResult<std::int64_t> read = file_read_at(file.handle, offset, bytes);
  if (!read) return {false, read.status};
  bytes.resize(static_cast<std::size_t>(*read));
  // Its bytes up to the line end, the readable data's end (a 0x1A) or the file's.
  std::string_view text(bytes);
  text = text.substr(0, std::min(text.find('\n'), text.find('\x1A')));
  if (text.size() == bytes.size() && offset + *read < file_size(file.handle).value) {
    return {false, LOG_OK};  // longer than a block: not looked at here
  }
  if (text.ends_with('\r')) text.remove_suffix(1);
  return {line_fingerprint(text) == print, LOG_OK};
}

// ---- The chunks' facts

// Where a line's facts lie in the file while a batch is read; views once it is read whole.
struct Viewed {
  std::int64_t time = -1;  ///< none for an undated line
  std::int64_t rival = 0;
  std::size_t rival_size = 0;
};

// What a chunk in hand found of its facts.
struct SlotFacts {
  FactsCursor cursor;
  std::vector<Viewed> viewed;
  std::vector<LineFact> facts;
  std::string text;  ///< the times written out, for a reading of the aligned facts
  bool started = false;
  std::int64_t first_line = 0;
  bool in_place = true;            ///< every record of its lines at its own line, and hashed
  std::int64_t records_from = 0;   ///< where its first record lies (or the next one behind it)
  bool pending = false;            ///< a record behind the lines taken so far, read already
  FactLine record;                 ///< that record
  std::int64_t record_offset = 0;  ///< where its line starts in the file
  bool last_dated = false;         ///< the last line taken has a record
};

struct Reading {
  FactsOverview* overview = nullptr;
  const OrderedFactsConsumer* consumer = nullptr;
  std::vector<SlotFacts> slots;
  bool first_in_place = false;  ///< the first record stands at its own line
  // Written only by the thread delivering.
  std::int64_t records_end = 0;  ///< where the records of the chunks gone out end
  std::int64_t again_from = 0;   ///< the first line to be read again from the aligned facts
  bool cut = false;              ///< the consumer wanted no more
};

void clear_slot_facts(SlotFacts& s) {
  s.started = false;
  s.in_place = true;
  s.pending = false;
  s.last_dated = false;
}

// Reads the record after the cursor into the slot as the one in hand.
void read_pending(SlotFacts& s, std::size_t& keep) {
  std::size_t at = 0;
  s.pending = next_record(s.cursor, keep, s.record, at);
  s.record_offset = s.cursor.bytes_at + static_cast<std::int64_t>(at);
  if (!s.cursor.status) s.in_place = false;
}

// Begins a chunk's facts at the first record of a position at or after `line`.
void start_chunk(const Reading& r, SlotFacts& s, std::int64_t line) {
  const FactsOverview& o = *r.overview;
  s.started = true;
  s.first_line = line;
  const auto entry = std::partition_point(
      o.index.begin(), o.index.end(), [line](const IndexEntry& e) { return e.position < line; });
  const std::int64_t from = entry == o.index.begin() ? o.first_digits : std::prev(entry)->offset;
  start_cursor(s.cursor, from < 0 ? o.size : from);
  std::size_t keep = 0;
  do {
    read_pending(s, keep);
  } while (s.pending && s.record.line < line);
  s.records_from = s.pending ? s.record_offset : o.size;
}

void take_facts(Reading& r, std::size_t slot, const LineBatch& batch) {
  SlotFacts& s = r.slots[slot];
  if (!s.started) start_chunk(r, s, batch.first_line);
  FactsCursor& c = s.cursor;
  const std::size_t count = batch.lines.size();
  if (batch.fingerprints.size() != count) s.in_place = false;
  // The bytes before the record in hand were earlier batches': the room is this batch's. About
  // its records are read in one read.
  std::size_t keep = s.pending ? static_cast<std::size_t>(s.record_offset - c.bytes_at) : c.next;
  const std::size_t ahead = count * static_cast<std::size_t>(r.overview->records_bytes) + 4096;
  if (s.pending && c.end - keep < ahead && !c.at_end()) {
    c.next = keep;
    if (read_more(c, keep, ahead)) {
      keep = 0;
      read_pending(s, keep);  // read again where it now lies
    } else {
      s.in_place = s.pending = false;
    }
  }
  std::vector<Viewed>& viewed = s.viewed;
  viewed.assign(count, Viewed{});
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t line = batch.first_line + static_cast<std::int64_t>(i);
    s.last_dated = false;
    if (!s.pending || s.record.line > line) continue;
    if (s.record.line < line || !s.in_place || batch.fingerprints[i] != s.record.fingerprint) {
      s.in_place = false;
      continue;
    }
    const auto in_file = [&c](const char* p) {
      return c.bytes_at + static_cast<std::int64_t>(p - c.bytes);
    };
    const std::string_view rival = fact_rival(s.record.fields);
    viewed[i] = {in_file(s.record.time_text.data()), in_file(rival.data()), rival.size()};
    s.last_dated = true;
    read_pending(s, keep);
  }
  std::vector<LineFact>& facts = s.facts;
  facts.assign(count, LineFact{});
  for (std::size_t i = 0; i < count; ++i) {
    if (viewed[i].time < 0) continue;
    facts[i] = {{c.bytes + (viewed[i].time - c.bytes_at), FACT_TIME_BYTES},
                {c.bytes + (viewed[i].rival - c.bytes_at), viewed[i].rival_size}};
  }
  r.consumer->take(slot, batch, facts);
}

// Hands the chunk out where its facts are shown right; otherwise drops it, and the reading
// stops there, to be read again from the aligned facts.
bool deliver_facts(Reading& r, std::size_t slot) {
  SlotFacts& s = r.slots[slot];
  const FactsOverview& o = *r.overview;
  bool right = true;
  if (s.started) {
    const bool ends_right =
        s.last_dated || !s.pending || (s.record_offset == o.first_record && r.first_in_place);
    right = s.in_place && s.records_from == r.records_end && ends_right;
    if (right) r.records_end = s.pending ? s.record_offset : o.size;
  }
  const std::int64_t first = s.first_line;
  clear_slot_facts(s);
  if (!right) {
    r.again_from = first;
    r.consumer->drop(slot);
    return false;
  }
  if (!r.consumer->deliver(slot)) {
    r.cut = true;
    return false;
  }
  return true;
}

void make_slots(Reading& r, FactsOverview& o) {
  r.slots.resize(MOST_CHUNKS_IN_HAND);
  for (SlotFacts& s : r.slots) {
    s.cursor.overview = &o;
    // A chunk's records, about, and the block read past them.
    s.cursor.capacity = 3 * READ_BLOCK_SIZE;
    s.cursor.storage = std::make_unique_for_overwrite<char[]>(s.cursor.capacity);
    s.cursor.bytes = s.cursor.storage.get();
    s.viewed.reserve(BATCH_LINES);
    s.facts.reserve(BATCH_LINES);
  }
}

// The lines from `from` on with the facts aligned in full, as read_line_dates aligns them.
LogStatus read_aligned_from(const ScoreFile& file, LogWindow window, std::int64_t from,
                            const OrderedFactsConsumer& consumer, std::int64_t part_bytes) {
  LineDates dates;
  if (const LogStatus read = read_line_dates(file, dates, part_bytes); !read) return read;
  std::vector<SlotFacts> slots(MOST_CHUNKS_IN_HAND);
  for (SlotFacts& s : slots) {
    s.text.reserve(BATCH_LINES * FACT_TIME_BYTES);
    s.facts.reserve(BATCH_LINES);
  }
  const auto take = [&](std::size_t slot, const LineBatch& batch) {
    SlotFacts& s = slots[slot];
    s.text.clear();
    s.facts.assign(batch.lines.size(), LineFact{});
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      const auto n = static_cast<std::size_t>(batch.first_line - 1) + i;
      if (n >= dates.lines.size() || !dates.lines[n].dated()) continue;
      s.text += fact_time_text(dates.lines[n].time()).substr(0, FACT_TIME_BYTES);
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      const auto n = static_cast<std::size_t>(batch.first_line - 1) + i;
      if (n >= dates.lines.size() || !dates.lines[n].dated()) continue;
      const LineDate& date = dates.lines[n];
      s.facts[i].time = std::string_view(s.text).substr(at, FACT_TIME_BYTES);
      at += FACT_TIME_BYTES;
      if (date.rival != NO_RIVAL) s.facts[i].rival = dates.rivals[date.rival];
    }
    consumer.take(slot, batch, s.facts);
  };
  window.from = from;
  return read_in_order(file, window, take, consumer.deliver, consumer.drop, part_bytes);
}

}  // namespace

LogStatus open_facts_in_order(const ScoreFile& file, FactsInOrder& facts, std::int64_t part_bytes) {
  facts.overview = std::make_unique<FactsOverview>();
  FactsOverview& o = *facts.overview;
  const std::string path = facts_path(file.path);
  const LogResult<FileAccess> access = file_open_beside(path.c_str(), false, o.handle);
  if (access.value == FileAccess::missing) {
    o.handle = {};
    return access ? LOG_OK : LogStatus{LogFailure::refused, access.status.system_error};
  }
  o.present = true;
  const LogResult<std::int64_t> size = file_size(o.handle);
  if (!size) return size.status;
  o.size = *size;
  if (const LogStatus looked = look_over(o, part_bytes); !looked) return looked;
  return find_first_record(o);
}

LogStatus read_in_order_with_facts(const ScoreFile& file, LogWindow window, FactsInOrder& facts,
                                   const OrderedFactsConsumer& consumer, std::int64_t part_bytes) {
  FactsOverview& o = *facts.overview;
  window.latest.reset();
  // The lines of a range that starts further on depend on the records before it, which the
  // chunks do not read; nor can records whose positions do not rise be read in step.
  if (window.from.value_or(1) > 1 || !o.rising) {
    return read_aligned_from(file, window, window.from.value_or(1), consumer, part_bytes);
  }
  Reading r;
  r.overview = &o;
  r.consumer = &consumer;
  r.records_end = o.first_record;
  if (o.first_record < o.size && o.first_line > 1) {
    const LogResult<bool> there = line_has_print(file, o.first_line, o.first_print);
    if (!there.status) return there.status;
    r.first_in_place = there.value;
  }
  make_slots(r, o);
  const LogStatus read = read_in_order_to(
      file, window,
      {[&r](std::size_t slot, const LineBatch& batch) { take_facts(r, slot, batch); },
       [&r](std::size_t slot) { return deliver_facts(r, slot); },
       [&r](std::size_t slot) {
         clear_slot_facts(r.slots[slot]);
         r.consumer->drop(slot);
       },
       true},
      part_bytes);
  if (r.cut || !read || r.again_from == 0) return read;
  return read_aligned_from(file, window, r.again_from, consumer, part_bytes);
}
