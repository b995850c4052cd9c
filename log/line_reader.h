// Reading score.txt back: the one way into the log's lines for every report and command. It hands
// out the fields of the log's lines, in log order, in batches; how it finds them, and every rule
// of the file's bytes (line ends, CR, 0x1A), is its own affair. A caller may:
//   - read a window: start_reading, then read_batch until it gives false, then reading_status;
//   - read in parts: read_in_parts, the window's lines on several threads at once;
//   - read in order: read_in_order (log/read_in_order.h), chunks on several threads delivered
//     one after another in log order, for what must go out in log order;
//   - follow what is appended: LogFollower (log/log_follower.h), the reader's follow mode.
// Nothing else: no caller sees an offset into the file or a byte of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/function_ref.h"
#include "base/threads.h"
#include "log/line_batch.h"
#include "log/line_fields.h"
#include "log/log_scan.h"
#include "log/log_status.h"
#include "log/score_file.h"

struct ReaderState;

/// One reading of the log, kept from batch to batch with its block and its batch. What it holds
/// is log/line_reader.cpp's alone (log/line_reader_state.h, which no other room can include).
class LineReader {
 public:
  LineReader();
  ~LineReader();
  LineReader(LineReader&&) noexcept;
  LineReader& operator=(LineReader&&) noexcept;

 private:
  friend ReaderState& state_of(LineReader& reader);
  friend const ReaderState& state_of(const LineReader& reader);
  std::unique_ptr<ReaderState> state_;
};

/// Starts reading `file` at the first line of `window`; a read failure when the log could not
/// be read.
LogStatus start_reading(LineReader& reader, const ScoreFile& file, LogWindow window = {});

/// The next lines of the window, at least one; false at the end of the readable data, or when a
/// read fails (then reading_status tells). The batch stays valid until the next call.
bool read_batch(LineReader& reader, LineBatch& batch);

/// A read failure when reading stopped at a read error: the lines handed out are not the whole
/// window, and nothing built from them may pass for the log's figures.
LogStatus reading_status(const LineReader& reader);

/// Where reading in parts hands its lines (read_in_parts).
struct PartsConsumer {
  function_ref<void(std::size_t part, const LineBatch& batch)> take;
  function_ref<void(std::size_t part)> join;
};

/// read_in_parts with the consumer spelled out: the one reading in parts, in the .cpp.
LogStatus read_in_parts_to(const ScoreFile& file, LogWindow window, const PartsConsumer& consumer,
                           std::int64_t part_bytes);

/// Where a line starts in the log, as a reading of the log found it, so that a later reading can
/// start there rather than count the log's lines again. Made and read by the log's own readings.
struct LineStart {
  std::int64_t line = 0;    ///< its position in the log, 1 for the first line
  std::int64_t offset = 0;  ///< where its first byte lies in the file
};

/// read_in_parts_to of the lines from `first` to `last`, found from `starts` rather than by
/// counting the log's lines: `starts` in log order, the first for line 1, the last just behind
/// the last line the reading that made them read, and `last` not beyond that line.
LogStatus read_in_parts_between(const ScoreFile& file, std::span<const LineStart> starts,
                                std::int64_t first, std::int64_t last,
                                const PartsConsumer& consumer, std::int64_t part_bytes);

/// The first line of each part read_in_parts_between would read the lines from `first` to
/// `last` in, `first` the first of them: for a reading of those lines from elsewhere that is to
/// be cut as the log's own reading cuts them.
LogStatus parts_between(const ScoreFile& file, std::span<const LineStart> starts,
                        std::int64_t first, std::int64_t last, std::int64_t part_bytes,
                        std::vector<std::int64_t>& first_lines);

/// Hands every line of `window` to `take` in parts, consecutive ranges of the log read at once on
/// several threads where the log is large (at least `part_bytes` a part) and the machine has more
/// than one core; otherwise in one part, as read_batch would. take(part, batch) runs on the part's
/// own thread and gets that part's batches in log order; only the first part's batches carry
/// positions in the log, a later part's count from 1 at its own first line. Once every part is
/// read, join(part) runs on the calling thread for each part that holds lines of the window, in
/// log order: the parts behind a 0x1A are never joined, so what they took is dropped with them.
/// Nothing is joined when a read failed.
inline LogStatus read_in_parts(const ScoreFile& file, LogWindow window,
                               function_ref<void(std::size_t part, const LineBatch& batch)> take,
                               function_ref<void(std::size_t part)> join,
                               std::int64_t part_bytes = PART_BYTES) {
  return read_in_parts_to(file, window, {take, join}, part_bytes);
}
