// Reading the log in order on several threads, for what must go out in log order (the export):
// chunks read at once, each handed out with the positions of its lines in the log, delivered
// one after another as the log's next piece while later chunks are read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "log/line_reader.h"

/// The chunks read_in_order has in hand beyond one a thread, so that a thread seldom waits for
/// the chunk ahead of it to go out: more measured no faster, and each holds a chunk's output.
inline constexpr std::size_t SPARE_SLOTS = 2;
/// How many slots read_in_order hands lines into at most: one for each chunk in hand, and one
/// more a thread, for a chunk read a second time by a thread that found it held up.
inline constexpr std::size_t MOST_CHUNKS_IN_HAND = 2 * MOST_PARTS + SPARE_SLOTS;

/// Where reading in order hands its lines (read_in_order).
struct OrderedConsumer {
  function_ref<void(std::size_t slot, const LineBatch& batch)> take;
  function_ref<bool(std::size_t slot)> deliver;
  function_ref<void(std::size_t slot)> drop;
  /// Each batch carries its lines' fingerprints, for a consumer that checks the facts file's
  /// records against them; such a reading is in chunks however small the log.
  bool fingerprints = false;
};

/// read_in_order with the consumer spelled out: the one reading in order, in the .cpp.
LogStatus read_in_order_to(const ScoreFile& file, LogWindow window, const OrderedConsumer& consumer,
                           std::int64_t part_bytes);

/// Hands every line of `window` (its range; `latest` is for the reports) to `take` chunk by
/// chunk, chunks read at once on several threads where the log is large (at least `part_bytes` a
/// thread) and the machine has more than one core, and calls `deliver` for each chunk, one at a
/// time in log order: what was made of a chunk can go out as the log's next piece while later
/// chunks are read. take(slot, batch) gets a chunk's batches in log order with their positions in
/// the log, on the thread that reads it; `slot`, below MOST_CHUNKS_IN_HAND, is the chunk's until
/// deliver(slot) or drop(slot) has returned. A chunk held up (its thread set aside by the system)
/// may be read a second time into another slot by a thread waiting for it: the first reading
/// done goes out, and the other's slot is handed to drop, whose lines are not wanted. Chunks
/// are a block's worth of a part, so little is in hand at once. deliver gives false when the
/// rest is not wanted (its output failed): no chunk is delivered after it, and reading stops as
/// soon as it can. A read failure when a read failed: what was delivered is then the leading
/// lines of the log, not all of them.
inline LogStatus read_in_order(const ScoreFile& file, LogWindow window,
                               function_ref<void(std::size_t slot, const LineBatch& batch)> take,
                               function_ref<bool(std::size_t slot)> deliver,
                               function_ref<void(std::size_t slot)> drop,
                               std::int64_t part_bytes = PART_BYTES) {
  return read_in_order_to(file, window, {take, deliver, drop}, part_bytes);
}
