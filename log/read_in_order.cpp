#include "log/read_in_order.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>

#include "base/threads.h"
#include "log/line_reader_state.h"
#include "log/text_mode.h"

// The log is cut into chunks, which the threads take up one after another as each is free: so
// every chunk before the one a thread waits on is in hand somewhere, or done, and nothing waits
// on a thread that never started. Each chunk waits for its turn to learn where its lines stand in
// the log from the chunks before it, and tells the chunk after it. A chunk is read in one piece,
// and its line ends are counted before its lines are taken apart, so the turn comes as soon as
// the chunks before it are read, not taken apart: their lines are handed out with their
// positions on each thread at once. A chunk too large for one piece (very long lines) holds its
// lines until its turn, or, holding too many, takes its turn early and hands out the rest as it
// reads them.
//
// Each chunk is handed out into a slot of its own, and delivered in log order by whichever
// thread finds it next in line once it is ready: a thread goes on to its next chunk without
// waiting for the chunks before it to go out, and waits only when every slot is in hand.

namespace {

// A chunk is a block's worth of a part: small enough that the chunks in hand stay in the cache
// and hold little memory, and that a thread starts its next chunk soon after it is free.
// Measured against a quarter of a part and an eighth, which waited longer for their turns, and
// half a block, whose turns cost more than they saved.
constexpr std::int64_t CHUNKS_A_PART = PART_BYTES / static_cast<std::int64_t>(READ_BLOCK_SIZE);

// Turns count up to UINT32_MAX: a log of more chunks than this has larger ones.
constexpr std::int64_t MOST_CHUNKS = std::int64_t{1} << 31;

struct Ordered {
  const ScoreFile* file = nullptr;
  const OrderedConsumer* consumer = nullptr;
  std::int64_t start = 0;  ///< where the range starts: the first chunk's first line
  std::int64_t size = 0;   ///< where the range ends, or the log's size when reading began: chunks
                           ///< cut what was there then
  std::int64_t chunk_bytes = 0;
  std::int64_t chunks = 0;
  std::atomic<std::int64_t> next_chunk{0};
  std::unique_ptr<ReaderState[]> readers;
  std::size_t block_size = 0;          ///< a chunk and the bytes read past it
  std::unique_ptr<LineFields[]> held;  ///< each thread's held_lines, one after the other
  std::size_t held_lines = 0;
  std::size_t slots = 0;  ///< chunk c goes out of slot c % slots
  Turns numbered;
  Turns delivered;
  /// Per slot: 1 + the chunk it holds, once handed out whole; whether it holds nothing to deliver.
  std::array<std::atomic<std::int64_t>, MOST_CHUNKS_IN_HAND> ready{};
  std::array<bool, MOST_CHUNKS_IN_HAND> dropped{};
  std::atomic<bool> delivering{false};
  bool unwanted = false;  ///< deliver asked for no more; only the thread delivering looks
  // Written in the first turn alone, by the chunk whose turn it is.
  std::int64_t next_line = 1;
  bool ended = false;  ///< the chunks after this one hold nothing of the readable data
  LogStatus status;    ///< a read failed, and why
  /// What `ended` says, or that nothing more is wanted, for a chunk that has not begun reading:
  /// it may spare the reading. Only a hint; the first turn decides.
  std::atomic<bool> over{false};
};

// The bytes read past a chunk's nominal end, to find the line end it stops at in the same read:
// a written line is some forty bytes.
constexpr std::int64_t CHUNK_OVERLAP = 4096;

// Reads the chunk's bytes and those it is cut by in one read into the reader's block, and makes
// the reader ready to read them: most chunks need no more. False when its start or end lies
// beyond what was read (lines longer than the overlap), or the read fell short.
bool read_chunk_at_once(const Ordered& o, ReaderState& r, std::int64_t chunk) {
  const std::int64_t nominal = o.start + chunk * o.chunk_bytes;
  const bool last = chunk + 1 >= o.chunks;
  const std::int64_t end =
      last ? o.size : std::min(nominal + o.chunk_bytes + CHUNK_OVERLAP, o.size);
  const auto want = static_cast<std::size_t>(end - nominal);
  if (want > r.block_size) return false;
  if (file_read_at(o.file->handle, nominal, {r.block, want}).value !=
      static_cast<std::int64_t>(want)) {
    return false;
  }
  const std::string_view bytes(r.block, want);
  const std::optional<std::int64_t> start = chunk == 0
                                                ? std::optional<std::int64_t>{o.start}
                                                : next_line_start_in(bytes, nominal, nominal);
  const std::optional<std::int64_t> stop =
      last ? std::optional<std::int64_t>{o.size}
           : next_line_start_in(bytes, nominal, nominal + o.chunk_bytes);
  if (!start || !stop) return false;
  r.block_offset = nominal;
  r.begin = static_cast<std::size_t>(std::min(*start, *stop) - nominal);
  r.end = static_cast<std::size_t>(*stop - nominal);
  r.next_offset = r.stop_offset = *stop;
  r.searched = false;
  return true;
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

void hand_in_batches(const Ordered& o, std::size_t slot, std::span<const LineFields> lines,
                     std::int64_t first_line) {
  for (std::size_t at = 0; at < lines.size(); at += BATCH_LINES) {
    const std::span<const LineFields> batch =
        lines.subspan(at, std::min(BATCH_LINES, lines.size() - at));
    o.consumer->take(slot, {first_line + static_cast<std::int64_t>(at), batch});
  }
}

// What a chunk ends with, for the chunks after it: told in its first turn.
void tell_end(Ordered& o, const LogStatus& status, bool hidden_rest) {
  if (!status && o.status) o.status = status;
  if (!status || hidden_rest) {
    o.ended = true;
    o.over.store(true, std::memory_order_relaxed);
  }
}

// Delivers the ready chunks next in line, unless another thread is at it. The one that stops
// looks once more after it has let go, so that a chunk made ready meanwhile, by a thread that
// found it at it, is not left behind.
void deliver_ready(Ordered& o) {
  while (!o.delivering.exchange(true, std::memory_order_seq_cst)) {
    for (;;) {
      const std::int64_t next = o.delivered.ended.load(std::memory_order_relaxed);
      const std::size_t slot = static_cast<std::size_t>(next) % o.slots;
      if (next >= o.chunks || o.ready[slot].load(std::memory_order_acquire) != next + 1) break;
      if (!o.dropped[slot] && !o.unwanted && !o.consumer->deliver(slot)) {
        // The chunks not yet begun are spared their reading; those in hand end as they are.
        o.unwanted = true;
        o.over.store(true, std::memory_order_relaxed);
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

// The chunk goes out of its slot once every chunk before it has.
void hand_in(Ordered& o, std::size_t slot, std::int64_t chunk, bool dropped) {
  o.dropped[slot] = dropped;
  o.ready[slot].store(chunk + 1, std::memory_order_seq_cst);
  deliver_ready(o);
}

// A chunk whose bytes are all in the block: its lines are counted, its turn taken, and then its
// lines are taken apart and handed out.
void read_counted_chunk(Ordered& o, std::int64_t chunk, ReaderState& r) {
  const auto turn = static_cast<std::uint32_t>(chunk);
  const std::size_t slot = static_cast<std::size_t>(chunk) % o.slots;
  // Every line of a chunk but its last ends with a line end, and the last one too unless the log
  // ends there or a 0x1A cuts it: then no chunk behind it needs the count.
  const BlockScan scan = scan_block({r.block + r.begin, r.end - r.begin});
  wait_for_turn(o.numbered, turn);
  const bool dropped = o.ended;
  std::int64_t line = o.next_line;
  if (!dropped) {
    o.next_line += static_cast<std::int64_t>(scan.line_ends);
    tell_end(o, LOG_OK, scan.readable < r.end - r.begin);
  }
  end_turn(o.numbered, turn);
  if (!dropped) {
    for (LineBatch batch; read_batch(r, batch);) {
      o.consumer->take(slot, {line, batch.lines});
      line += static_cast<std::int64_t>(batch.lines.size());
    }
  }
  hand_in(o, slot, chunk, dropped);
}

void read_chunk(Ordered& o, std::size_t thread, std::int64_t chunk) {
  const auto turn = static_cast<std::uint32_t>(chunk);
  const std::size_t slot = static_cast<std::size_t>(chunk) % o.slots;
  // The slot is free once the chunk it held before has gone out.
  if (chunk >= static_cast<std::int64_t>(o.slots)) {
    wait_for_turn(o.delivered,
                  static_cast<std::uint32_t>(chunk - static_cast<std::int64_t>(o.slots) + 1));
  }
  ReaderState& r = o.readers[thread];
  LineFields* const held = o.held.get() + thread * o.held_lines;
  std::size_t count = 0;
  LogStatus status;
  bool hidden_rest = false;
  // Taken early when the chunk holds more lines than a thread can hold.
  bool in_turn = false;
  bool dropped = false;
  bool inside_a_line = false;
  std::int64_t line = 0;
  if (!o.over.load(std::memory_order_relaxed)) {
    start_reading_range(r, *o.file, 0, 0, 1);
    if (read_chunk_at_once(o, r, chunk)) {
      read_counted_chunk(o, chunk, r);
      return;
    }
    // A chunk whose own bytes hold no line end lies inside a line, which the chunk where that
    // line starts reads whole: it has no lines, and looks no further than its own bytes. Each
    // chunk inside a long line searching on to the line's end cost the square of its length.
    const std::int64_t own_end = std::min(o.start + (chunk + 1) * o.chunk_bytes, o.size);
    const LogResult<std::int64_t> start = chunk_start(o, chunk, own_end, r.block);
    inside_a_line = start && *start == NO_LINE_END;
    LogResult<std::int64_t> stop{o.size, LOG_OK};
    if (start && !inside_a_line) stop = chunk_start(o, chunk + 1, o.size, r.block);
    status = start ? stop.status : start.status;
    if (status && !inside_a_line) {
      const std::int64_t end = *stop == NO_LINE_END ? o.size : *stop;
      start_reading_range(r, *o.file, *start, std::max(*start, end), 1);
      read_next_block(r);
      if (!r.failed() && r.next_offset >= r.stop_offset) {
        read_counted_chunk(o, chunk, r);
        return;
      }
    }
    for (LineBatch batch; status && !inside_a_line && !r.failed() && read_batch(r, batch);) {
      if (!in_turn && count + batch.lines.size() <= o.held_lines) {
        std::copy(batch.lines.begin(), batch.lines.end(), held + count);
        count += batch.lines.size();
        continue;
      }
      if (!in_turn) {
        wait_for_turn(o.numbered, turn);
        in_turn = true;
        dropped = o.ended;
        if (dropped) break;
        line = o.next_line;
        hand_in_batches(o, slot, {held, count}, line);
        line += static_cast<std::int64_t>(count);
      }
      hand_in_batches(o, slot, batch.lines, line);
      line += static_cast<std::int64_t>(batch.lines.size());
    }
    if (status) status = r.status;
    hidden_rest = status && r.hidden_rest;
  }
  if (in_turn) {
    if (!dropped) {
      o.next_line = line;
      tell_end(o, status, hidden_rest);
    }
    end_turn(o.numbered, turn);
  } else {
    wait_for_turn(o.numbered, turn);
    dropped = o.ended;
    line = o.next_line;
    if (!dropped) {
      o.next_line += static_cast<std::int64_t>(count);
      tell_end(o, status, hidden_rest);
    }
    end_turn(o.numbered, turn);
    if (!dropped) hand_in_batches(o, slot, {held, count}, line);
  }
  hand_in(o, slot, chunk, dropped);
}

void read_chunks(Ordered& o, std::size_t thread) {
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
  if (threads == 1) {
    for (LineBatch batch; read_batch(reader, batch);) {
      consumer.take(0, batch);
      if (!consumer.deliver(0)) return LOG_OK;
    }
    return reading_status(reader);
  }
  // Every reader and held line is made here, before the threads start (base/threads.h).
  Ordered o;
  o.file = &file;
  o.consumer = &consumer;
  o.start = start;
  o.size = size;
  o.next_line = reader.next_line;
  o.chunk_bytes = std::max({part_bytes / CHUNKS_A_PART, std::int64_t{1}, size / MOST_CHUNKS + 1});
  o.chunks = (size - start + o.chunk_bytes - 1) / o.chunk_bytes;
  o.slots = threads + SPARE_SLOTS;
  o.block_size = static_cast<std::size_t>(o.chunk_bytes + CHUNK_OVERLAP);
  o.readers = std::make_unique_for_overwrite<ReaderState[]>(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    ReaderState& r = o.readers[t];
    r.block = page_aligned_buffer(r.storage, o.block_size);
    r.block_size = o.block_size;
  }
  // A written line is some forty bytes: a sixteenth of the chunk's bytes is room to spare. The
  // held lines serve only a chunk too large for its block.
  o.held_lines = static_cast<std::size_t>(o.chunk_bytes / 16 + 1);
  o.held = std::make_unique_for_overwrite<LineFields[]>(threads * o.held_lines);
  run_at_once(threads, [&o](std::size_t thread) { read_chunks(o, thread); });
  return o.status;
}
