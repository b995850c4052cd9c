#include "log/read_in_order.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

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
// waiting for the chunks before it to go out, and waits only when every chunk it may have in
// hand is. Every wait is for a task taken up earlier in the sequence, so every one ends.
//
// The going out in order still lets one thread hold up all the others: one that the system sets
// aside for a time slice while it has the next chunk to go out, or the next to be counted, in
// hand. More chunks in hand measured no better: a time slice on a busy machine is worth hundreds
// of chunks. So a thread that has waited a while for a turn that does not move takes up the
// chunk that holds it (counts it, or takes it apart into a slot of its own) itself, and the
// first reading of a chunk to be done is the one kept; the other, if it ever ends, is dropped.
// Both read the same bytes by the same steps, so what goes out is the same either way. Only a
// chunk that one read takes whole is taken up again: one of a very long line is slow by its
// own length, and a second reading would double it.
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

// How long a waiting thread watches a turn that does not move before it takes up the chunk that
// holds it, and how long after one thread took it up another may: a chunk takes some tens of
// microseconds, a time slice milliseconds.
constexpr std::chrono::microseconds TAKE_OVER_AFTER{100};

// When a chunk was last taken up by a waiting thread: (1 + the chunk) << 32, and the microsecond
// of the reading (modulo 2^32) at which it was.
constexpr int TAKEN_SHIFT = 32;
constexpr std::int64_t TAKEN_AT = (std::int64_t{1} << TAKEN_SHIFT) - 1;

// What counting a chunk found.
struct Found {
  std::int64_t line_ends = 0;
  bool hides_rest = false;     ///< a 0x1A ends the readable data in this chunk
  bool inside_a_line = false;  ///< it has no lines: it is not read again
  LogStatus status;            ///< a read failed
};

// A chunk's count, by chunk modulo COUNTS. Each value below is 1 + the chunk it is of, so that
// one of an earlier chunk kept there is told from its own: a count is kept by whichever reading
// of it claims it first, with claimed older than its own.
struct Count {
  std::atomic<std::int64_t> claimed{0};
  std::atomic<std::int64_t> made{0};        ///< once its count is kept
  std::atomic<std::int64_t> taken_up{0};    ///< when a waiting thread counted it again
  std::atomic<std::int64_t> long_count{0};  ///< counted a block at a time: not counted again
  Found found;
  std::int64_t first_line = 0;  ///< where its lines stand in the log, once numbered
};

// A chunk in hand, by chunk modulo the chunks in hand.
constexpr std::size_t NO_SLOT = 63;
constexpr std::int64_t SLOT_BITS = 64;
struct InHand {
  /// (1 + the chunk) * SLOT_BITS + the slot its lines are in, once handed out whole: the first
  /// reading done claims it, with a value of an earlier chunk. NO_SLOT for a chunk not delivered.
  std::atomic<std::int64_t> ready{0};
  std::atomic<std::int64_t> taken_up{0};   ///< when a waiting thread read it again
  std::atomic<std::int64_t> long_read{0};  ///< 1 + the chunk, read a block at a time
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
  std::chrono::steady_clock::time_point began;
  std::unique_ptr<ReaderState[]> readers;
  std::size_t block_size = 0;  ///< a chunk and the bytes read past it
  std::size_t in_hand = 0;     ///< chunk c is in hand once chunk c - in_hand has gone out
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
  std::array<InHand, MOST_PARTS + SPARE_SLOTS> chunks_in_hand;
  /// The slots no reading holds, one bit each: one for every chunk in hand and one a thread is
  /// enough, since a thread reads one chunk at a time and a chunk in hand keeps one slot.
  std::atomic<std::uint64_t> free_slots{0};
  /// Per slot, written by the reading that holds it: whether its reading failed part way.
  std::array<LogStatus, MOST_CHUNKS_IN_HAND> slot_status{};
  // Written only by the thread delivering.
  bool stopped = false;  ///< deliver asked for no more, or a chunk's reading failed
  LogStatus read_status;
  /// That nothing more is delivered, for a task that has not begun reading: it may spare the
  /// reading. Only a hint; the delivering decides.
  std::atomic<bool> over{false};
};

static_assert(MOST_CHUNKS_IN_HAND < NO_SLOT);

// Claims `word` for `chunk` with `value`, unless a reading of the same chunk (or a later one)
// claimed it first.
bool claim(std::atomic<std::int64_t>& word, std::int64_t chunk, std::int64_t value,
           std::int64_t scale) {
  std::int64_t seen = word.load(std::memory_order_acquire);
  while (seen / scale < chunk + 1) {
    if (word.compare_exchange_weak(seen, value, std::memory_order_acq_rel)) return true;
  }
  return false;
}

std::size_t take_slot(Ordered& o) {
  std::uint64_t free = o.free_slots.load(std::memory_order_acquire);
  for (;;) {
    if (free == 0) {
      // Not met: the slots are enough for every reading at once.
      give_way();
      free = o.free_slots.load(std::memory_order_acquire);
      continue;
    }
    const std::uint64_t slot_bit = free & (~free + 1);
    if (o.free_slots.compare_exchange_weak(free, free & ~slot_bit, std::memory_order_acq_rel)) {
      return static_cast<std::size_t>(std::countr_zero(slot_bit));
    }
  }
}

void free_slot(Ordered& o, std::size_t slot) {
  o.free_slots.fetch_or(std::uint64_t{1} << slot, std::memory_order_release);
}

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
// ends there or a 0x1A cuts it: then no chunk behind it needs the count. A count `again` leaves a
// chunk too large for one read to its first counting: false then.
bool count_lines(Ordered& o, ReaderState& r, std::int64_t chunk, Found& found, bool again) {
  const AtOnce at_once = read_chunk_at_once(o, r, chunk, 1);
  found.inside_a_line = at_once == AtOnce::inside_a_line;
  if (found.inside_a_line) return true;
  if (at_once == AtOnce::read) {
    const BlockScan scan = scan_block({r.block + r.begin, r.end - r.begin});
    found.line_ends = static_cast<std::int64_t>(scan.line_ends);
    found.hides_rest = scan.readable < r.end - r.begin;
    return true;
  }
  o.counts[static_cast<std::size_t>(chunk % COUNTS)].long_count.store(chunk + 1,
                                                                      std::memory_order_relaxed);
  if (again) return false;
  // A chunk too large for one read is counted a block at a time, as the one read is: taking its
  // lines apart here as well would read a long line's bytes twice over.
  if (!start_long_chunk(o, r, chunk, 1, found.status)) return true;
  while (read_next_block(r)) {
    const std::string_view bytes(r.block + r.begin, r.end - r.begin);
    const BlockScan scan = scan_block(bytes);
    found.line_ends += static_cast<std::int64_t>(scan.line_ends);
    if (scan.readable < bytes.size()) {
      found.hides_rest = true;
      return true;
    }
    r.begin = r.end;
  }
  found.status = reading_status(r);
  return true;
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
        if (!c.found.status) {
          o.count_status = c.found.status;
          o.last_kept.store(next - 1, std::memory_order_relaxed);
        } else {
          o.next_line += c.found.line_ends;
          if (c.found.hides_rest) o.last_kept.store(next, std::memory_order_relaxed);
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

// Counts the chunk, unless a waiting thread has counted it already, and keeps what it found
// unless another counting of it was kept first; `again` for such a waiting thread: false when
// it left the chunk to its first counting. The count's place is the chunk's once the chunk it
// held before has gone out.
bool count_once(Ordered& o, std::size_t thread, std::int64_t chunk, bool again) {
  Count& count = o.counts[static_cast<std::size_t>(chunk % COUNTS)];
  if (count.claimed.load(std::memory_order_acquire) >= chunk + 1) return false;
  Found found;
  // Behind a chunk known to end the readable data, or once nothing more is wanted, there is
  // nothing to count.
  if (chunk <= o.last_kept.load(std::memory_order_relaxed) &&
      !o.over.load(std::memory_order_relaxed) &&
      !count_lines(o, o.readers[thread], chunk, found, again)) {
    return false;
  }
  if (claim(count.claimed, chunk, chunk + 1, 1)) {
    count.found = found;
    count.made.store(chunk + 1, std::memory_order_release);
  }
  number_counted(o);
  return true;
}

void count_chunk(Ordered& o, std::size_t thread, std::int64_t chunk) {
  if (chunk >= COUNTS) wait_for_turn(o.delivered, static_cast<std::uint32_t>(chunk - COUNTS + 1));
  count_once(o, thread, chunk, false);
}

// Delivers the ready chunks next in line, unless another thread is at it, as number_counted
// numbers them.
void deliver_ready(Ordered& o) {
  const auto ready_at = [&o](std::int64_t next, std::memory_order order) {
    return o.chunks_in_hand[static_cast<std::size_t>(next) % o.in_hand].ready.load(order);
  };
  while (!o.delivering.exchange(true, std::memory_order_seq_cst)) {
    for (;;) {
      const std::int64_t next = o.delivered.ended.load(std::memory_order_relaxed);
      if (next >= o.chunks) break;
      const std::int64_t ready = ready_at(next, std::memory_order_acquire);
      if (ready / SLOT_BITS != next + 1) break;
      const auto slot = static_cast<std::size_t>(ready % SLOT_BITS);
      if (slot != NO_SLOT) {
        if (o.stopped) {
          o.consumer->drop(slot);
        } else {
          // A chunk whose reading failed goes out as far as it was read, and is the last.
          if (!o.slot_status[slot]) o.read_status = o.slot_status[slot];
          if (!o.consumer->deliver(slot) || !o.slot_status[slot]) {
            // The chunks not yet begun are spared their reading; those in hand end as they are.
            o.stopped = true;
            o.over.store(true, std::memory_order_relaxed);
          }
        }
        // Free before the turn ends, so that the chunks in hand never hold more slots than
        // there are.
        free_slot(o, slot);
      }
      end_turn(o.delivered, static_cast<std::uint32_t>(next));
    }
    o.delivering.store(false, std::memory_order_seq_cst);
    const std::int64_t next = o.delivered.ended.load(std::memory_order_seq_cst);
    if (next >= o.chunks || ready_at(next, std::memory_order_seq_cst) / SLOT_BITS != next + 1) {
      return;
    }
  }
}

// Takes the chunk's lines apart and hands them out into `slot`, numbered from `first_line`: the
// status of its reading. None when `again` and the chunk is too large for one read, which is
// left to its first reading: then nothing was handed out.
std::optional<LogStatus> hand_out(Ordered& o, ReaderState& r, std::int64_t chunk, std::size_t slot,
                                  std::int64_t first_line, bool again) {
  const AtOnce at_once = read_chunk_at_once(o, r, chunk, first_line);
  if (at_once == AtOnce::inside_a_line) return LOG_OK;
  if (at_once == AtOnce::too_long) {
    o.chunks_in_hand[static_cast<std::size_t>(chunk) % o.in_hand].long_read.store(
        chunk + 1, std::memory_order_relaxed);
    if (again) return std::nullopt;
    LogStatus status;
    if (!start_long_chunk(o, r, chunk, first_line, status)) return status;
  }
  for (LineBatch batch; read_batch(r, batch);) o.consumer->take(slot, batch);
  return reading_status(r);
}

// Reads the numbered chunk into a slot of its own, and makes it ready to go out unless another
// reading of it was made ready first: its slot is then dropped. False when `again` and the
// chunk was left to its first reading.
bool read_into_slot(Ordered& o, std::size_t thread, std::int64_t chunk, bool again) {
  const Count& count = o.counts[static_cast<std::size_t>(chunk % COUNTS)];
  // Once numbered, a chunk knows whether it holds readable data; one that nothing more is wanted
  // of is not delivered either way.
  const bool dropped =
      chunk > o.last_kept.load(std::memory_order_relaxed) || o.over.load(std::memory_order_relaxed);
  std::size_t slot = NO_SLOT;
  if (!dropped) {
    slot = take_slot(o);
    std::optional<LogStatus> status = LOG_OK;
    if (!count.found.inside_a_line) {
      status = hand_out(o, o.readers[thread], chunk, slot, count.first_line, again);
    }
    if (!status) {
      free_slot(o, slot);
      return false;
    }
    o.slot_status[slot] = *status;
  }
  InHand& in_hand = o.chunks_in_hand[static_cast<std::size_t>(chunk) % o.in_hand];
  if (!claim(in_hand.ready, chunk, (chunk + 1) * SLOT_BITS + static_cast<std::int64_t>(slot),
             SLOT_BITS) &&
      slot != NO_SLOT) {
    o.consumer->drop(slot);
    free_slot(o, slot);
  }
  deliver_ready(o);
  return true;
}

// What a waiting thread watches: the next chunk to go out and the next to be numbered, and since
// when neither has moved.
struct Watch {
  std::int64_t delivered = -1;
  std::int64_t numbered = -1;
  std::chrono::steady_clock::time_point since;
};

// Whether a waiting thread may take up `chunk` at `now_us`: no other has in the last
// TAKE_OVER_AFTER. Then it is marked as taken up now.
bool may_take_up(std::atomic<std::int64_t>& taken_up, std::int64_t chunk, std::int64_t now_us) {
  const std::int64_t mine = (chunk + 1) << TAKEN_SHIFT;
  std::int64_t seen = taken_up.load(std::memory_order_relaxed);
  for (;;) {
    if ((seen >> TAKEN_SHIFT) == chunk + 1 &&
        static_cast<std::uint32_t>(now_us - (seen & TAKEN_AT)) < TAKE_OVER_AFTER.count()) {
      return false;
    }
    if (taken_up.compare_exchange_weak(seen, mine | (now_us & TAKEN_AT),
                                       std::memory_order_relaxed)) {
      return true;
    }
  }
}

// Takes up the chunk that has held up the others for a while, unless another thread did lately:
// the next to go out, if it is numbered and not yet ready, or else the next to be numbered. True
// while the turns move or a chunk holds them up that a waiting thread can take up; false when
// the output holds them up, or a chunk that only its first reading reads (then the waiting may
// as well sleep).
bool take_over(Ordered& o, std::size_t thread, Watch& watch) {
  const auto now = std::chrono::steady_clock::now();
  const std::int64_t delivered = o.delivered.ended.load(std::memory_order_acquire);
  const std::int64_t numbered = o.numbered.ended.load(std::memory_order_acquire);
  if (delivered != watch.delivered || numbered != watch.numbered) {
    watch = {delivered, numbered, now};
    return true;
  }
  if (delivered >= o.chunks) return false;
  const bool due = now - watch.since >= TAKE_OVER_AFTER;
  const std::int64_t now_us =
      std::chrono::duration_cast<std::chrono::microseconds>(now - o.began).count();
  const std::int64_t mine = delivered + 1;
  if (delivered < numbered) {
    InHand& in_hand = o.chunks_in_hand[static_cast<std::size_t>(delivered) % o.in_hand];
    if (in_hand.ready.load(std::memory_order_acquire) / SLOT_BITS >= mine ||
        in_hand.long_read.load(std::memory_order_relaxed) == mine) {
      return false;
    }
    if (due && may_take_up(in_hand.taken_up, delivered, now_us)) {
      read_into_slot(o, thread, delivered, true);
      watch.since = std::chrono::steady_clock::now();
    }
    return true;
  }
  // Every numbered chunk has gone out, so the next count's place is free.
  Count& count = o.counts[static_cast<std::size_t>(numbered % COUNTS)];
  if (count.long_count.load(std::memory_order_relaxed) == mine) return false;
  if (due && count.made.load(std::memory_order_acquire) != mine &&
      may_take_up(count.taken_up, numbered, now_us)) {
    count_once(o, thread, numbered, true);
    watch.since = std::chrono::steady_clock::now();
  }
  return true;
}

void read_chunk(Ordered& o, std::size_t thread, std::int64_t chunk) {
  Watch watch;
  const auto help = [&o, thread, &watch] { return take_over(o, thread, watch); };
  // The chunk is in hand once the chunk in its place before has gone out.
  const auto in_hand = static_cast<std::int64_t>(o.in_hand);
  if (chunk >= in_hand) {
    wait_for_turn(o.delivered, static_cast<std::uint32_t>(chunk - in_hand + 1), help);
  }
  wait_for_turn(o.numbered, static_cast<std::uint32_t>(chunk + 1), help);
  // A waiting thread may have read it already.
  const InHand& mine = o.chunks_in_hand[static_cast<std::size_t>(chunk) % o.in_hand];
  if (mine.ready.load(std::memory_order_acquire) / SLOT_BITS < chunk + 1) {
    read_into_slot(o, thread, chunk, false);
  }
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
  o->began = std::chrono::steady_clock::now();
  o->in_hand = threads + SPARE_SLOTS;
  o->free_slots = (std::uint64_t{1} << (o->in_hand + threads)) - 1;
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
