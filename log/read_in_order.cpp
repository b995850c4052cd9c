#include "log/read_in_order.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>

#include "base/threads.h"
#include "log/line_reader_state.h"
#include "log/text_mode.h"

// The log is cut into chunks, and every chunk is read twice, in two kinds of task that the
// threads take up one after another from one sequence: its line ends are counted, and later its
// lines are taken apart and handed out. The counting runs LEAD chunks ahead of the handing out,
// and the counts are added up in log order by whichever thread finds the next one ready, so a
// chunk knows where its lines stand in the log before it is taken apart. When each chunk waited
// instead for the count of the one before it, a reading thread that the system set aside for a
// time slice held up every chunk behind it, and the threads put to sleep meanwhile lost their
// cores to the machine's other work. A second read of a chunk from the page cache costs less.
//
// Each chunk is handed out into a slot of its own, and delivered in log order by whichever
// thread finds it next in line once it is ready: a thread goes on to its next task without
// waiting for the chunks before it to go out, and waits only when every slot is in hand. Every
// wait is for a task taken up earlier in the sequence, so every one ends.
//
// A chunk too large for one read (very long lines) is counted a block at a time and read
// through the reader; a chunk inside a line is found so by its count and not read again.

namespace {

// A chunk is a block's worth of a part: small enough that the chunks in hand stay in the cache
// and hold little memory, and that a thread starts its next chunk soon after it is free.
// Measured against a quarter of a part and an eighth, which waited longer for their turns, and
// half a block, whose turns cost more than they saved.
constexpr std::int64_t CHUNKS_A_PART = PART_BYTES / static_cast<std::int64_t>(READ_BLOCK_SIZE);

// Turns count up to UINT32_MAX: a log of more chunks than this has larger ones.
constexpr std::int64_t MOST_CHUNKS = std::int64_t{1} << 31;

// How many chunks the counting runs ahead of the handing out: a count held up by a thread set
// aside holds up no chunk until the others have taken apart this many chunks' worth.
constexpr std::int64_t LEAD = 128;

// The counts kept, by chunk modulo COUNTS: a chunk's count is made once the chunk COUNTS before
// it has gone out, which the lead leaves time for.
constexpr std::int64_t COUNTS = 2 * LEAD;

// What counting a chunk found.
struct Count {
  std::atomic<std::int64_t> made{0};  ///< 1 + the chunk counted here, once counted
  std::int64_t line_ends = 0;
  bool hides_rest = false;      ///< a 0x1A ends the readable data in this chunk
  bool inside_a_line = false;   ///< it has no lines: it is not read again
  LogStatus status;             ///< a read failed
  std::int64_t first_line = 0;  ///< where its lines stand in the log, once numbered
};

struct Ordered {
  const ScoreFile* file = nullptr;
  const OrderedConsumer* consumer = nullptr;
  std::int64_t start = 0;  ///< where the range starts: the first chunk's first line
  std::int64_t size = 0;   ///< where the range ends, or the log's size when reading began: chunks
                           ///< cut what was there then
  std::int64_t chunk_bytes = 0;
  std::int64_t chunks = 0;
  std::int64_t lead = 0;  ///< LEAD, or every chunk when there are fewer
  std::atomic<std::int64_t> next_task{0};
  std::unique_ptr<ReaderState[]> readers;
  std::size_t block_size = 0;  ///< a chunk and the bytes read past it
  std::size_t slots = 0;       ///< chunk c goes out of slot c % slots
  std::array<Count, COUNTS> counts;
  Turns numbered;  ///< the chunks whose first line is known
  Turns delivered;
  std::atomic<bool> numbering{false};
  std::atomic<bool> delivering{false};
  // Written only by the thread numbering.
  std::int64_t next_line = 1;
  LogStatus count_status;
  /// The last chunk that holds readable data: those after it lie behind a 0x1A or a failed read.
  std::atomic<std::int64_t> last_kept{INT64_MAX};
  /// Per slot: 1 + the chunk it holds, once handed out whole; whether it holds nothing to deliver,
  /// and whether its reading failed part way.
  std::array<std::atomic<std::int64_t>, MOST_CHUNKS_IN_HAND> ready{};
  std::array<bool, MOST_CHUNKS_IN_HAND> dropped{};
  std::array<LogStatus, MOST_CHUNKS_IN_HAND> slot_status{};
  // Written only by the thread delivering.
  bool stopped = false;  ///< deliver asked for no more, or a chunk's reading failed
  LogStatus read_status;
  /// That nothing more is delivered, for a task that has not begun reading: it may spare the
  /// reading. Only a hint; the delivering decides.
  std::atomic<bool> over{false};
};

// The bytes read past a chunk's nominal end, to find the line end it stops at in the same read:
// a written line is some forty bytes.
constexpr std::int64_t CHUNK_OVERLAP = 4096;

// What one read of a chunk found.
enum class AtOnce {
  read,           ///< the chunk's lines are all in the block, ready to be read
  inside_a_line,  ///< its own bytes hold no line end: it has no lines
  too_long,       ///< its start or end lies beyond what was read, or the read fell short
};

// Reads the chunk's bytes and those it is cut by in one read into the reader's block, and makes
// the reader ready to read them: most chunks need no more. A chunk whose own bytes hold no line
// end lies inside a line, which the chunk where that line starts reads whole.
AtOnce read_chunk_at_once(const Ordered& o, ReaderState& r, std::int64_t chunk,
                          std::int64_t first_line) {
  const std::int64_t nominal = o.start + chunk * o.chunk_bytes;
  const bool last = chunk + 1 >= o.chunks;
  const std::int64_t end =
      last ? o.size : std::min(nominal + o.chunk_bytes + CHUNK_OVERLAP, o.size);
  const auto want = static_cast<std::size_t>(end - nominal);
  if (want > r.block_size) return AtOnce::too_long;
  if (file_read_at(o.file->handle, nominal, {r.block, want}).value !=
      static_cast<std::int64_t>(want)) {
    return AtOnce::too_long;
  }
  const std::string_view bytes(r.block, want);
  const std::optional<std::int64_t> start = chunk == 0
                                                ? std::optional<std::int64_t>{o.start}
                                                : next_line_start_in(bytes, nominal, nominal);
  const auto own = static_cast<std::size_t>(std::min(o.chunk_bytes, o.size - nominal));
  if (chunk > 0 && (!start || *start > nominal + static_cast<std::int64_t>(own))) {
    return AtOnce::inside_a_line;
  }
  const std::optional<std::int64_t> stop =
      last ? std::optional<std::int64_t>{o.size}
           : next_line_start_in(bytes, nominal, nominal + o.chunk_bytes);
  if (!start || !stop) return AtOnce::too_long;
  start_reading_range(r, *o.file, nominal, *stop, first_line);
  r.begin = static_cast<std::size_t>(std::min(*start, *stop) - nominal);
  r.end = static_cast<std::size_t>(*stop - nominal);
  r.next_offset = *stop;
  r.searched = false;
  return AtOnce::read;
}

// Where chunk `chunk` starts, searched up to `limit`: NO_LINE_END when no line end comes before.
LogResult<std::int64_t> chunk_start(const Ordered& o, std::int64_t chunk, std::int64_t limit,
                                    char* block) {
  if (chunk == 0) return {o.start, LOG_OK};
  if (chunk >= o.chunks) return {o.size, LOG_OK};
  // A short look first: a written line is some forty bytes.
  return next_line_start(*o.file, o.start + chunk * o.chunk_bytes, limit, {block, o.block_size},
                         256);
}

// Makes the reader ready to read the lines of a chunk too large for one read, numbered from
// `first_line`; false when the chunk has none or its bounds could not be read (then `status`).
// A chunk whose own bytes hold no line end lies inside a line, which the chunk where that line
// starts reads whole: it has no lines, and looks no further than its own bytes. Each chunk inside
// a long line searching on to the line's end cost the square of its length.
bool start_long_chunk(const Ordered& o, ReaderState& r, std::int64_t chunk, std::int64_t first_line,
                      LogStatus& status) {
  const std::int64_t own_end = std::min(o.start + (chunk + 1) * o.chunk_bytes, o.size);
  const LogResult<std::int64_t> start = chunk_start(o, chunk, own_end, r.block);
  LogResult<std::int64_t> stop{o.size, LOG_OK};
  if (start && *start != NO_LINE_END) stop = chunk_start(o, chunk + 1, o.size, r.block);
  status = start ? stop.status : start.status;
  if (!status || *start == NO_LINE_END) return false;
  const std::int64_t end = *stop == NO_LINE_END ? o.size : *stop;
  start_reading_range(r, *o.file, *start, std::max(*start, end), first_line);
  return true;
}

// Every line of a chunk but its last ends with a line end, and the last one too unless the log
// ends there or a 0x1A cuts it: then no chunk behind it needs the count.
void count_lines(const Ordered& o, ReaderState& r, std::int64_t chunk, Count& count) {
  const AtOnce at_once = read_chunk_at_once(o, r, chunk, 1);
  count.inside_a_line = at_once == AtOnce::inside_a_line;
  if (count.inside_a_line) return;
  if (at_once == AtOnce::read) {
    const BlockScan scan = scan_block({r.block + r.begin, r.end - r.begin});
    count.line_ends = static_cast<std::int64_t>(scan.line_ends);
    count.hides_rest = scan.readable < r.end - r.begin;
    return;
  }
  // A chunk too large for one read is counted a block at a time, as the one read is: taking its
  // lines apart here as well would read a long line's bytes twice over.
  if (!start_long_chunk(o, r, chunk, 1, count.status)) return;
  while (read_next_block(r)) {
    const std::string_view bytes(r.block + r.begin, r.end - r.begin);
    const BlockScan scan = scan_block(bytes);
    count.line_ends += static_cast<std::int64_t>(scan.line_ends);
    if (scan.readable < bytes.size()) {
      count.hides_rest = true;
      return;
    }
    r.begin = r.end;
  }
  count.status = reading_status(r);
}

// Numbers the counted chunks next in line, unless another thread is at it: each learns its first
// line, and the chunks behind a 0x1A or a failed count learn that they hold nothing. The one that
// stops looks once more after it has let go, so that a count made meanwhile, by a thread that
// found it at it, is not left behind.
void number_counted(Ordered& o) {
  while (!o.numbering.exchange(true, std::memory_order_seq_cst)) {
    for (;;) {
      const auto next = static_cast<std::int64_t>(o.numbered.ended.load(std::memory_order_relaxed));
      Count& c = o.counts[static_cast<std::size_t>(next % COUNTS)];
      if (next >= o.chunks || c.made.load(std::memory_order_acquire) != next + 1) break;
      c.first_line = o.next_line;
      if (next <= o.last_kept.load(std::memory_order_relaxed)) {
        if (!c.status) {
          o.count_status = c.status;
          o.last_kept.store(next - 1, std::memory_order_relaxed);
        } else {
          o.next_line += c.line_ends;
          if (c.hides_rest) o.last_kept.store(next, std::memory_order_relaxed);
        }
      }
      end_turn(o.numbered, static_cast<std::uint32_t>(next));
    }
    o.numbering.store(false, std::memory_order_seq_cst);
    const auto next = static_cast<std::int64_t>(o.numbered.ended.load(std::memory_order_seq_cst));
    if (next >= o.chunks || o.counts[static_cast<std::size_t>(next % COUNTS)].made.load(
                                std::memory_order_seq_cst) != next + 1) {
      return;
    }
  }
}

void count_chunk(Ordered& o, std::size_t thread, std::int64_t chunk) {
  // The count's place is free once the chunk it held has gone out.
  if (chunk >= COUNTS) wait_for_turn(o.delivered, static_cast<std::uint32_t>(chunk - COUNTS + 1));
  Count& count = o.counts[static_cast<std::size_t>(chunk % COUNTS)];
  count.line_ends = 0;
  count.hides_rest = count.inside_a_line = false;
  count.status = LOG_OK;
  // Behind a chunk known to end the readable data, or once nothing more is wanted, there is
  // nothing to count.
  if (chunk <= o.last_kept.load(std::memory_order_relaxed) &&
      !o.over.load(std::memory_order_relaxed)) {
    count_lines(o, o.readers[thread], chunk, count);
  }
  count.made.store(chunk + 1, std::memory_order_release);
  number_counted(o);
}

// Delivers the ready chunks next in line, unless another thread is at it, as number_counted
// numbers them.
void deliver_ready(Ordered& o) {
  while (!o.delivering.exchange(true, std::memory_order_seq_cst)) {
    for (;;) {
      const std::int64_t next = o.delivered.ended.load(std::memory_order_relaxed);
      const std::size_t slot = static_cast<std::size_t>(next) % o.slots;
      if (next >= o.chunks || o.ready[slot].load(std::memory_order_acquire) != next + 1) break;
      if (!o.dropped[slot] && !o.stopped) {
        // A chunk whose reading failed goes out as far as it was read, and is the last.
        if (!o.slot_status[slot]) o.read_status = o.slot_status[slot];
        if (!o.consumer->deliver(slot) || !o.slot_status[slot]) {
          // The chunks not yet begun are spared their reading; those in hand end as they are.
          o.stopped = true;
          o.over.store(true, std::memory_order_relaxed);
        }
      }
      end_turn(o.delivered, static_cast<std::uint32_t>(next));
    }
    o.delivering.store(false, std::memory_order_seq_cst);
    const std::int64_t next = o.delivered.ended.load(std::memory_order_seq_cst);
    if (next >= o.chunks || o.ready[static_cast<std::size_t>(next) % o.slots].load(
                                std::memory_order_seq_cst) != next + 1) {
      return;
    }
  }
}

// Takes the chunk's lines apart and hands them out, numbered from `first_line`: the status of
// its reading.
LogStatus hand_out(const Ordered& o, ReaderState& r, std::int64_t chunk, std::size_t slot,
                   std::int64_t first_line) {
  const AtOnce at_once = read_chunk_at_once(o, r, chunk, first_line);
  if (at_once == AtOnce::inside_a_line) return LOG_OK;
  if (at_once == AtOnce::too_long) {
    LogStatus status;
    if (!start_long_chunk(o, r, chunk, first_line, status)) return status;
  }
  for (LineBatch batch; read_batch(r, batch);) o.consumer->take(slot, batch);
  return reading_status(r);
}

void read_chunk(Ordered& o, std::size_t thread, std::int64_t chunk) {
  const std::size_t slot = static_cast<std::size_t>(chunk) % o.slots;
  // The slot is free once the chunk it held before has gone out.
  if (chunk >= static_cast<std::int64_t>(o.slots)) {
    wait_for_turn(o.delivered,
                  static_cast<std::uint32_t>(chunk - static_cast<std::int64_t>(o.slots) + 1));
  }
  wait_for_turn(o.numbered, static_cast<std::uint32_t>(chunk + 1));
  const Count& count = o.counts[static_cast<std::size_t>(chunk % COUNTS)];
  // Once numbered, a chunk knows whether it holds readable data; one that nothing more is wanted
  // of is not delivered either way.
  const bool dropped =
      chunk > o.last_kept.load(std::memory_order_relaxed) || o.over.load(std::memory_order_relaxed);
  o.slot_status[slot] = dropped || count.inside_a_line
                            ? LOG_OK
                            : hand_out(o, o.readers[thread], chunk, slot, count.first_line);
  o.dropped[slot] = dropped;
  o.ready[slot].store(chunk + 1, std::memory_order_seq_cst);
  deliver_ready(o);
}

// The tasks in the order they are taken up: the first `lead` counts, then each chunk's reading
// followed by the count of the chunk `lead` after it, then the last readings.
void run_task(Ordered& o, std::size_t thread, std::int64_t task) {
  const std::int64_t paired = 2 * (o.chunks - o.lead);
  if (task < o.lead) return count_chunk(o, thread, task);
  const std::int64_t t = task - o.lead;
  if (t >= paired) return read_chunk(o, thread, o.chunks - o.lead + (t - paired));
  if (t % 2 == 1) return count_chunk(o, thread, o.lead + t / 2);
  return read_chunk(o, thread, t / 2);
}

void run_tasks(Ordered& o, std::size_t thread) {
  // The first read into a fresh block pays for its pages, which on some machines is slower than
  // the read: paid here, on every thread at once, it holds up no chunk behind this one.
  std::memset(o.readers[thread].block, 0, o.block_size);
  for (std::int64_t task = o.next_task++; task < 2 * o.chunks; task = o.next_task++) {
    run_task(o, thread, task);
  }
}

}  // namespace

LogStatus read_in_order_to(const ScoreFile& file, LogWindow window, const OrderedConsumer& consumer,
                           std::int64_t part_bytes) {
  window.latest.reset();
  // The range's first line is found as every reading finds it; the chunks share out the bytes
  // from there to its end.
  ReaderState reader;
  if (const LogStatus started = start_reading(reader, file, window); !started) return started;
  const std::int64_t start = reading_at(reader);
  const std::int64_t size = file.present && !(reader.last_block && reader.begin == reader.end)
                                ? std::min(file_size(file.handle).value, reader.stop_offset)
                                : start;
  const std::size_t threads = size > start ? parts_for(size - start, part_bytes) : 1;
  if (threads == 1) {
    for (LineBatch batch; read_batch(reader, batch);) {
      consumer.take(0, batch);
      if (!consumer.deliver(0)) return LOG_OK;
    }
    return reading_status(reader);
  }
  // Every reader is made here, before the threads start (base/threads.h).
  auto o = std::make_unique<Ordered>();
  o->file = &file;
  o->consumer = &consumer;
  o->start = start;
  o->size = size;
  o->next_line = reader.next_line;
  o->chunk_bytes = std::max({part_bytes / CHUNKS_A_PART, std::int64_t{1}, size / MOST_CHUNKS + 1});
  o->chunks = (size - start + o->chunk_bytes - 1) / o->chunk_bytes;
  o->lead = std::min(LEAD, o->chunks);
  o->slots = threads + SPARE_SLOTS;
  o->block_size = static_cast<std::size_t>(o->chunk_bytes + CHUNK_OVERLAP);
  o->readers = std::make_unique_for_overwrite<ReaderState[]>(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    ReaderState& r = o->readers[t];
    r.block = page_aligned_buffer(r.storage, o->block_size);
    r.block_size = o->block_size;
  }
  Ordered& ordered = *o;
  run_at_once(threads, [&ordered](std::size_t thread) { run_tasks(ordered, thread); });
  return !o->read_status ? o->read_status : o->count_status;
}
