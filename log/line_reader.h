// Reading score.txt back: the one way into the log for every report and command. It hands out
// the fields of the log's lines, in log order, in batches, for a window of the log, in one part
// or in parts at once; how it finds them is its own affair. Reading in order on several threads
// (log/read_in_order.h) is built on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <string_view>

#include "base/function_ref.h"
#include "base/threads.h"
#include "log/content_hash.h"
#include "log/line_fields.h"
#include "log/log_scan.h"
#include "log/log_status.h"
#include "log/score_file.h"

/// Which lines a reading covers: the lines from `from` to `to`, and of those the latest
/// `latest`.
struct LogWindow {
  /// Only the latest this many lines, counted as the line ends of the log: a last line without
  /// one is always read, unless `to` stops before it. None: every line of the range.
  std::optional<std::int64_t> latest;
  /// The first line read, by its position in the log (1 for the first line, the number the
  /// export gives a match). None: from the first line.
  std::optional<std::int64_t> from = std::nullopt;
  /// The last line read, by its position in the log. None: to the end of the log.
  std::optional<std::int64_t> to = std::nullopt;
  bool ranged() const { return from || to; }
};

/// The fields of consecutive lines of the log.
struct LineBatch {
  std::int64_t first_line = 0;  ///< the position in the log of lines[0], 1 for its first line
  std::span<const LineFields> lines;
};

/// How many lines one batch holds at most.
inline constexpr std::size_t BATCH_LINES = 4096;

/// The state of one reading; only log/line_reader.cpp and log/read_in_order.cpp look inside.
struct LineReader {
  const ScoreFile* file = nullptr;
  std::unique_ptr<char[]> storage;  ///< the block, placed at a page boundary inside
  char* block = nullptr;
  std::size_t block_size = READ_BLOCK_SIZE;
  std::int64_t next_offset = 0;  ///< where the next block starts in the file
  std::size_t begin = 0;         ///< unread bytes of the block: [begin, end)
  std::size_t end = 0;
  std::int64_t block_offset = 0;  ///< where the block in hand starts in the file
  /// Where this reader's part of the file ends; reading in parts gives each its own.
  std::int64_t stop_offset = INT64_MAX;
  bool last_block = false;      ///< the file or the part ended, or a 0x1A hid the rest
  bool hidden_rest = false;     ///< a 0x1A hid the rest
  bool searched = true;         ///< the unread bytes of the block are known to hold no 0x1A
  bool failed = false;          ///< a read failed: what was handed out is not the whole log
  int system_error = 0;         ///< why it failed
  std::size_t line_so_far = 0;  ///< bytes of the current line already read in pieces
  std::int64_t next_line = 1;   ///< the position of the next line handed out
  /// Following: a last line without a line end is held back here, not handed out, since the
  /// rest of it may still come; lines_end is just behind the last line end read.
  bool hold_unfinished = false;
  bool line_unfinished = false;  ///< the line read last ended with the data, not a line end
  std::optional<LineFields> unfinished;
  std::int64_t lines_end = 0;
  ContentHash* hashed = nullptr;  ///< following: every byte read is hashed here
  std::array<LineFields, BATCH_LINES> fields;
};

/// Starts reading `file` at the first line of `window`; a read failure when the log could not
/// be read.
LogStatus start_reading(LineReader& reader, const ScoreFile& file, LogWindow window = {});

/// The next lines of the window, at least one; false at the end of the readable data, or when a
/// read fails (then read_failed tells). The batch stays valid until the next call.
bool read_batch(LineReader& reader, LineBatch& batch);

/// Starts reading `file` at `offset`, where a line starts, up to `stop`, the line there at log
/// position `first_line`: for a reader that follows the log as it grows and reads only what was
/// appended since it last looked. Nothing is read until the first batch.
void start_reading_range(LineReader& reader, const ScoreFile& file, std::int64_t offset,
                         std::int64_t stop, std::int64_t first_line);

/// The reader's follow mode, as start_reading_range with `offset` where a line starts, except
/// that a last line without a line end is not handed out but held back (unfinished_line), and
/// that every byte read is added to `hashed`, whose length must reach `offset`. Reading in this
/// mode again from lines_end_read takes in what was appended since, the held line again with it.
void start_following_range(LineReader& reader, const ScoreFile& file, std::int64_t offset,
                           std::int64_t stop, std::int64_t first_line, ContentHash& hashed);

/// In follow mode, once read_batch gave false: the last line, when the data ended before its
/// line end (a 0x1A ends the data too); none when the last line read had one.
const std::optional<LineFields>& unfinished_line(const LineReader& reader);

/// In follow mode: just behind the last line end read, where the next reading starts.
std::int64_t lines_end_read(const LineReader& reader);

/// True when a 0x1A ended the reading: nothing behind it is read, however the file grows.
bool reached_hidden_rest(const LineReader& reader);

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

/// Where the reader's next byte lies in the file.
std::int64_t reading_at(const LineReader& reader);

/// Reads the next block into the reader, up to where its part ends, when the block in hand is
/// used up; false at the end of the part or of the file, or when the read fails (then `failed`).
bool read_next_block(LineReader& reader);

/// What next_line_start gives when no line end comes before its limit.
inline constexpr std::int64_t NO_LINE_END = -1;

/// Where the first line wholly behind `offset` starts: just behind the first line end at or
/// after it, in the bytes `bytes` that hold the file from `bytes_at` on. None when they hold no
/// line end there. The one rule by which every reading in parts or chunks cuts the log, so that
/// the pieces each side of a cut find the same line start.
std::optional<std::int64_t> next_line_start_in(std::string_view bytes, std::int64_t bytes_at,
                                               std::int64_t offset);

/// The same in the file, read into `block` up to `limit`: `first_look` bytes first, then a
/// block at a time. NO_LINE_END when no line end comes before `limit`; none when a read fails.
std::optional<std::int64_t> next_line_start(const ScoreFile& file, std::int64_t offset,
                                            std::int64_t limit, std::span<char> block,
                                            std::size_t first_look);
