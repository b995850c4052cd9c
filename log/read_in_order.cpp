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
#include "log/facts.h"
#include "log/line_reader_state.h"
#include "log/log_encoding.h"
#include "log/text_mode.h"

// The log is cut into chunks that the threads take up one after another. A thread reads its
// chunk in one read, passes on how many lines it has (its line ends, counted in one look at the
// bytes), takes its lines apart and keeps them, and once every chunk before it has passed on its
// count, and so its lines' positions are known, hands them out into a slot of its own; the
// counts are added up in log order by whichever thread finds the next one ready. Each
// chunk's slot is delivered in log order by whichever thread finds it next in line once it is
// ready: a thread goes on to its next chunk without waiting for the chunks before it to go out,
// and waits only when every chunk it may have in hand is. Every wait is for a chunk taken up
// earlier, so every one ends.
//
// The order still lets one thread hold up all the others: one that the system sets aside for a
// time slice while it has the next chunk to be counted, or to go out, in hand. More chunks in
// hand measured no better: a time slice on a busy machine is worth hundreds of chunks. So a
// thread that has waited a while for a turn that does not move takes up the chunk that holds it
// itself, reading it into a slot of its own, and the first count of a chunk made, and the first
// reading of it ready, are the ones kept; the other reading, if it ever ends, is dropped. Both
// read the same bytes by the same steps, so what goes out is the same either way. Only a chunk
// that one read takes whole is taken up again: one of a very long line is slow by its own
// length, and a second reading would double it. Counting every chunk in a read of its own, 128
// chunks ahead of the reading, held up the counts as little, but read every byte twice.
//
// A chunk too large for one read (very long lines) is read through the reader a block at a time;
// a chunk inside a line is found so by its one read and has no lines.

namespace {

// A chunk is a block's worth of a part: small enough that the chunks in hand stay in the cache
// and hold little memory, and that a thread starts its next chunk soon after it is free.
// Measured against a quarter of a part and an eighth, which waited longer for their turns, and
// half a block, whose turns cost more than they saved.
constexpr std::int64_t CHUNKS_A_PART = PART_BYTES / static_cast<std::int64_t>(READ_BLOCK_SIZE);

// Turns count up to UINT32_MAX: a log of more chunks than this has larger ones.
constexpr std::int64_t MOST_CHUNKS = std::int64_t{1} << 31;

// How long a waiting thread watches a turn that does not move before it takes up the chunk that
// holds it, and how long after one thread took it up another may: a chunk takes some tens of
// microseconds, a time slice milliseconds. With ten other programs busy on the machine, 50
// measured better than 30 or 100.
constexpr std::chrono::microseconds TAKE_OVER_AFTER{50};
// A consumer that makes more of each chunk (the export with its facts) takes longer over one
// than a time slice's hold-up is told by: a turn is watched at least this many times as long as
// a chunk has been taking lately, or every chunk would be read twice.
constexpr std::int64_t TYPICAL_CHUNKS_WATCHED = 3;
// The longest it watches, however long the chunks have taken: a time slice is some milliseconds.
constexpr std::int64_t MOST_WATCHED_US = 2000;

// When a chunk was last taken up by a waiting thread: (1 + the chunk) << 32, and the microsecond
// of the reading (modulo 2^32) at which it was.
constexpr int TAKEN_SHIFT = 32;
constexpr std::int64_t TAKEN_AT = (std::int64_t{1} << TAKEN_SHIFT) - 1;

// What reading a chunk found.
struct Found {
  std::size_t lines = 0;
  bool hides_rest = false;     ///< a 0x1A ends the readable data in this chunk
  bool inside_a_line = false;  ///< it has no lines
  bool hashed = false;         ///< its lines' fingerprints were taken
  LogStatus status;            ///< a read failed
};

// A chunk in hand, by chunk modulo the chunks in hand. Each value below is of 1 + the chunk it is
// of, so that one of an earlier chunk kept there is told from its own: a count or a reading is
// kept by whichever claims it first, with a value of an earlier chunk.
constexpr std::size_t NO_SLOT = 63;
constexpr std::int64_t SLOT_BITS = 64;
struct InHand {
  std::atomic<std::int64_t> claimed{0};  ///< the count kept
  std::atomic<std::int64_t> made{0};     ///< once its count is kept
  Found found;
  /// Where its lines stand in the log, once numbered. A thread set aside in a reading of an
  /// earlier chunk kept here may still look at it: what it hands out is then dropped.
  std::atomic<std::int64_t> first_line{0};
  /// (1 + the chunk) * SLOT_BITS + the slot its lines are in, once handed out whole; NO_SLOT for
  /// a chunk not delivered.
  std::atomic<std::int64_t> ready{0};
  std::atomic<std::int64_t> taken_up{0};   ///< when a waiting thread read it again
  std::atomic<std::int64_t> long_read{0};  ///< read a block at a time: not read again
};

struct Ordered {
  const ScoreFile* file = nullptr;
  const OrderedConsumer* consumer = nullptr;
  std::int64_t start = 0;  ///< where the range starts: the first chunk's first line
  std::int64_t size = 0;   ///< where the range ends, or the log's size when reading began: chunks
                           ///< cut what was there then
  std::int64_t chunk_bytes = 0;
  std::int64_t chunks = 0;
  std::atomic<std::int64_t> next_chunk{0};
  std::chrono::steady_clock::time_point began;
  std::unique_ptr<ReaderState[]> readers;
  /// Two a thread: the lines of its own chunk, and of one it takes up while it waits.
  std::unique_ptr<std::unique_ptr<LineFields[]>[]> kept;
  /// Beside each, its lines' fingerprints, where the consumer asked for them.
  std::unique_ptr<std::vector<std::uint32_t>[]> prints;
  std::size_t block_size = 0;  ///< a chunk and the bytes read past it
  std::size_t in_hand = 0;     ///< chunk c is in hand once chunk c - in_hand has gone out
  Turns numbered;              ///< the chunks whose first line is known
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
  /// About how long a chunk's reading and handing out has taken lately, in microseconds.
  std::atomic<std::int64_t> chunk_us{0};
};

// How long a waiting thread watches a turn that does not move before it takes up the chunk.
std::int64_t take_over_after_us(const Ordered& o) {
  return std::clamp<std::int64_t>(
      TYPICAL_CHUNKS_WATCHED * o.chunk_us.load(std::memory_order_relaxed), TAKE_OVER_AFTER.count(),
      MOST_WATCHED_US);
}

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

// The fingerprints of the chunk's `lines` lines, which lie whole in `bytes` from the file's
// offset `at` on, as log_fingerprints takes them: each line's bytes before its line end, a CR
// before it left out, and a byte order mark before the log's first line. False where the bytes
// do not hold as many lines as the reader found.
bool hash_chunk(std::string_view bytes, std::int64_t at, std::size_t lines,
                std::vector<std::uint32_t>& prints) {
  prints.clear();
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  if (at == 0 && bytes.starts_with(UTF8_BOM)) p += UTF8_BOM.size();
  std::array<std::string_view, 64> batch;
  while (prints.size() < lines) {
    std::size_t count = 0;
    for (; count < batch.size() && prints.size() + count < lines; ++count) {
      if (p >= end) return false;
      const char* const lf = find_line_end(p, end);
      std::string_view line(p, static_cast<std::size_t>((lf ? lf : end) - p));
      if (line.ends_with('\r')) line.remove_suffix(1);
      batch[count] = line;
      p = lf ? lf + 1 : end;
    }
    append_line_fingerprints({batch.data(), count}, prints);
  }
  return true;
}

InHand& in_hand_of(Ordered& o, std::int64_t chunk) {
  return o.chunks_in_hand[static_cast<std::size_t>(chunk) % o.in_hand];
}

void keep_count(Ordered& o, std::int64_t chunk, const Found& found);

// Reads the chunk's lines into `lines`, which has room for a line a byte of the chunk and the
// bytes read past it. A chunk that one read takes whole is counted first, by its line ends, and
// the count kept before its lines are taken apart, so that the chunks behind it wait for its read
// alone: each of its lines ends with a line end, but the log's last. A reading `again`, by a
// thread that took the chunk up, leaves a chunk too large for one read to its first reading:
// false then.
bool read_lines(Ordered& o, ReaderState& r, std::int64_t chunk, LineFields* lines, Found& found,
                bool again, std::vector<std::uint32_t>* prints) {
  const AtOnce at_once = read_chunk_at_once(o, r, chunk, 1);
  found.inside_a_line = at_once == AtOnce::inside_a_line;
  if (found.inside_a_line) return true;
  std::string_view readable;
  std::int64_t readable_at = 0;
  if (at_once == AtOnce::read) {
    const BlockScan scan = scan_block({r.block + r.begin, r.end - r.begin});
    readable = {r.block + r.begin, scan.readable};
    readable_at = r.block_offset + static_cast<std::int64_t>(r.begin);
    Found count;
    count.lines = scan.line_ends;
    count.hides_rest = scan.readable < r.end - r.begin;
    keep_count(o, chunk, count);
  } else {
    in_hand_of(o, chunk).long_read.store(chunk + 1, std::memory_order_relaxed);
    if (again) return false;
    if (!start_long_chunk(o, r, chunk, 1, found.status)) return true;
  }
  for (LineBatch batch; read_batch(r, batch);) {
    std::memcpy(lines + found.lines, batch.lines.data(), batch.lines.size_bytes());
    found.lines += batch.lines.size();
  }
  found.status = reading_status(r);
  found.hides_rest = r.hidden_rest;
  // A chunk read a block at a time is not hashed: its lines are longer than a block.
  if (prints && at_once == AtOnce::read) {
    found.hashed = hash_chunk(readable, readable_at, found.lines, *prints);
  }
  return true;
}

// Numbers the counted chunks next in line, unless another thread is at it: each learns its first
// line, and the chunks behind a 0x1A or a failed reading learn that they hold nothing. The one
// that stops looks once more after it has let go, so that a count made meanwhile, by a thread
// that found it at it, is not left behind.
void number_counted(Ordered& o) {
  const auto counted = [&o](std::int64_t next, std::memory_order order) {
    return next < o.chunks && in_hand_of(o, next).made.load(order) == next + 1;
  };
  while (!o.numbering.exchange(true, std::memory_order_seq_cst)) {
    for (;;) {
      const auto next = static_cast<std::int64_t>(o.numbered.ended.load(std::memory_order_relaxed));
      if (!counted(next, std::memory_order_acquire)) break;
      InHand& c = in_hand_of(o, next);
      c.first_line.store(o.next_line, std::memory_order_relaxed);
      if (next <= o.last_kept.load(std::memory_order_relaxed)) {
        if (!c.found.status) {
          o.count_status = c.found.status;
          o.last_kept.store(next - 1, std::memory_order_relaxed);
        } else {
          o.next_line += static_cast<std::int64_t>(c.found.lines);
          if (c.found.hides_rest) o.last_kept.store(next, std::memory_order_relaxed);
        }
      }
      end_turn(o.numbered, static_cast<std::uint32_t>(next));
    }
    o.numbering.store(false, std::memory_order_seq_cst);
    const auto next = static_cast<std::int64_t>(o.numbered.ended.load(std::memory_order_seq_cst));
    if (!counted(next, std::memory_order_seq_cst)) return;
  }
}

// Keeps what a reading of the chunk found as its count, unless another reading's was kept first,
// and numbers what can be numbered.
void keep_count(Ordered& o, std::int64_t chunk, const Found& found) {
  InHand& in_hand = in_hand_of(o, chunk);
  if (claim(in_hand.claimed, chunk, chunk + 1, 1)) {
    in_hand.found = found;
    in_hand.made.store(chunk + 1, std::memory_order_release);
  }
  number_counted(o);
}

// Delivers the ready chunks next in line, unless another thread is at it, as number_counted
// numbers them.
void deliver_ready(Ordered& o) {
  const auto ready_at = [&o](std::int64_t next, std::memory_order order) {
    return in_hand_of(o, next).ready.load(order);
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

// Hands the numbered chunk's lines, as one reading found them, out into a slot of its own, and
// makes it ready to go out unless another reading of it was made ready first: its slot is then
// dropped.
void hand_out(Ordered& o, std::int64_t chunk, const LineFields* lines,
              const std::vector<std::uint32_t>* prints, const Found& found) {
  InHand& in_hand = in_hand_of(o, chunk);
  // Once numbered, a chunk knows whether it holds readable data; one that nothing more is wanted
  // of is not delivered either way.
  const bool dropped =
      chunk > o.last_kept.load(std::memory_order_relaxed) || o.over.load(std::memory_order_relaxed);
  std::size_t slot = NO_SLOT;
  if (!dropped) {
    slot = take_slot(o);
    const std::int64_t first_line = in_hand.first_line.load(std::memory_order_relaxed);
    for (std::size_t at = 0; at < found.lines; at += BATCH_LINES) {
      const std::size_t count = std::min(BATCH_LINES, found.lines - at);
      std::span<const std::uint32_t> hashed;
      if (prints && found.hashed) hashed = std::span(prints->data() + at, count);
      o.consumer->take(
          slot, {first_line + static_cast<std::int64_t>(at), std::span(lines + at, count), hashed});
    }
    o.slot_status[slot] = found.status;
  }
  if (!claim(in_hand.ready, chunk, (chunk + 1) * SLOT_BITS + static_cast<std::int64_t>(slot),
             SLOT_BITS) &&
      slot != NO_SLOT) {
    o.consumer->drop(slot);
    free_slot(o, slot);
  }
  deliver_ready(o);
}

// Reads the chunk a second time, for a thread that took it up: counted, if no count of it was
// kept yet, numbered, and handed out.
void read_again(Ordered& o, std::size_t thread, std::int64_t chunk) {
  Found found;
  LineFields* lines = o.kept[2 * thread + 1].get();
  std::vector<std::uint32_t>* prints = o.prints ? &o.prints[2 * thread + 1] : nullptr;
  if (chunk <= o.last_kept.load(std::memory_order_relaxed) &&
      !o.over.load(std::memory_order_relaxed) &&
      !read_lines(o, o.readers[thread], chunk, lines, found, true, prints)) {
    return;
  }
  if (in_hand_of(o, chunk).made.load(std::memory_order_acquire) != chunk + 1) {
    keep_count(o, chunk, found);
  }
  // Every chunk before it has gone out, so it is numbered as soon as the thread numbering, if
  // another is at it, comes to it.
  wait_for_turn(o.numbered, static_cast<std::uint32_t>(chunk + 1));
  hand_out(o, chunk, lines, prints, found);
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
bool may_take_up(std::atomic<std::int64_t>& taken_up, std::int64_t chunk, std::int64_t now_us,
                 std::int64_t after_us) {
  const std::int64_t mine = (chunk + 1) << TAKEN_SHIFT;
  std::int64_t seen = taken_up.load(std::memory_order_relaxed);
  for (;;) {
    if ((seen >> TAKEN_SHIFT) == chunk + 1 &&
        static_cast<std::uint32_t>(now_us - (seen & TAKEN_AT)) < after_us) {
      return false;
    }
    if (taken_up.compare_exchange_weak(seen, mine | (now_us & TAKEN_AT),
                                       std::memory_order_relaxed)) {
      return true;
    }
  }
}

// Takes up the next chunk to go out when it has held up the others for a while and no other
// thread took it up lately, and numbers or delivers it where that was left undone. True while
// the turns move or a chunk holds them up that a waiting thread can take up; false when the
// output holds them up, or a chunk that only its first reading reads (then the waiting may as
// well sleep).
bool take_over(Ordered& o, std::size_t thread, Watch& watch) {
  const auto now = std::chrono::steady_clock::now();
  const std::int64_t delivered = o.delivered.ended.load(std::memory_order_acquire);
  const std::int64_t numbered = o.numbered.ended.load(std::memory_order_acquire);
  if (delivered != watch.delivered || numbered != watch.numbered) {
    watch = {delivered, numbered, now};
    return true;
  }
  if (delivered >= o.chunks) return false;
  InHand& in_hand = in_hand_of(o, delivered);
  const std::int64_t mine = delivered + 1;
  // Ready but not gone out: the thread that made it ready may have been set aside before it
  // delivered it, and the threads behind it found it not yet ready. Unless the output itself
  // holds it up, it goes out now.
  if (in_hand.ready.load(std::memory_order_acquire) / SLOT_BITS >= mine) {
    deliver_ready(o);
    return o.delivered.ended.load(std::memory_order_acquire) > delivered;
  }
  if (in_hand.long_read.load(std::memory_order_relaxed) == mine) return false;
  // Counted, but the numbering has not come to it: the thread numbering was set aside.
  if (numbered == delivered && in_hand.made.load(std::memory_order_acquire) == mine) {
    number_counted(o);
    return true;
  }
  const std::int64_t now_us =
      std::chrono::duration_cast<std::chrono::microseconds>(now - o.began).count();
  const std::int64_t after_us = take_over_after_us(o);
  if (now - watch.since >= std::chrono::microseconds(after_us) &&
      may_take_up(in_hand.taken_up, delivered, now_us, after_us)) {
    read_again(o, thread, delivered);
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
  // A waiting thread may have read it already.
  const InHand& mine = in_hand_of(o, chunk);
  const auto done = [&] {
    return mine.ready.load(std::memory_order_acquire) / SLOT_BITS >= chunk + 1;
  };
  if (done()) return;
  const auto began = std::chrono::steady_clock::now();
  Found found;
  LineFields* lines = o.kept[2 * thread].get();
  std::vector<std::uint32_t>* prints = o.prints ? &o.prints[2 * thread] : nullptr;
  // Behind a chunk known to end the readable data, or once nothing more is wanted, there is
  // nothing to read.
  if (chunk <= o.last_kept.load(std::memory_order_relaxed) &&
      !o.over.load(std::memory_order_relaxed)) {
    read_lines(o, o.readers[thread], chunk, lines, found, false, prints);
  }
  keep_count(o, chunk, found);
  const auto read = std::chrono::steady_clock::now();
  wait_for_turn(o.numbered, static_cast<std::uint32_t>(chunk + 1), help);
  if (done()) return;
  const auto numbered = std::chrono::steady_clock::now();
  hand_out(o, chunk, lines, prints, found);
  // What the chunk itself took, its waiting for its turn left out.
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      (read - began) + (std::chrono::steady_clock::now() - numbered));
  const std::int64_t typical = o.chunk_us.load(std::memory_order_relaxed);
  o.chunk_us.store(typical + (took.count() - typical) / 8, std::memory_order_relaxed);
}

void run_chunks(Ordered& o, std::size_t thread) {
  // The first read into a fresh block pays for its pages, which on some machines is slower than
  // the read: paid here, on every thread at once, it holds up no chunk behind this one.
  std::memset(o.readers[thread].block, 0, o.block_size);
  for (std::int64_t chunk = o.next_chunk++; chunk < o.chunks; chunk = o.next_chunk++) {
    read_chunk(o, thread, chunk);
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
  // The fingerprints are taken from the chunks' bytes, which a reading in one piece has not.
  if (threads == 1 && !consumer.fingerprints) {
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
  o->began = std::chrono::steady_clock::now();
  o->in_hand = threads + SPARE_SLOTS;
  o->free_slots = (std::uint64_t{1} << (o->in_hand + threads)) - 1;
  o->block_size = static_cast<std::size_t>(o->chunk_bytes + CHUNK_OVERLAP);
  o->readers = std::make_unique_for_overwrite<ReaderState[]>(threads);
  // A line takes at least a byte.
  o->kept = std::make_unique<std::unique_ptr<LineFields[]>[]>(2 * threads);
  if (consumer.fingerprints)
    o->prints = std::make_unique<std::vector<std::uint32_t>[]>(2 * threads);
  for (std::size_t t = 0; t < threads; ++t) {
    ReaderState& r = o->readers[t];
    r.block = page_aligned_buffer(r.storage, o->block_size);
    r.block_size = o->block_size;
    for (std::size_t k = 2 * t; k < 2 * t + 2; ++k) {
      o->kept[k] = std::make_unique_for_overwrite<LineFields[]>(o->block_size + 2);
      if (o->prints) o->prints[k].reserve(o->block_size + 2);
    }
  }
  Ordered& ordered = *o;
  run_at_once(threads, [&ordered](std::size_t thread) { run_chunks(ordered, thread); });
  return !o->read_status ? o->read_status : o->count_status;
}
