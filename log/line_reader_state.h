// What a reading of the log holds, and the steps below the door that reading in parts, reading in
// order and following take: log/'s own. Another room that includes this fails to build (every
// room builds with MATCHUP_INSIDE_<ROOM> of its own defined, cmake/rooms.cmake); it reads through
// log/line_reader.h.
#pragma once

#ifndef MATCHUP_INSIDE_LOG
#error "log/line_reader_state.h is the log's own: read the log through log/line_reader.h"
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "log/content_hash.h"
#include "log/file.h"
#include "log/line_batch.h"
#include "log/log_status.h"
#include "log/score_file.h"

struct ReaderState {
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
  bool last_block = false;   ///< the file or the part ended, or a 0x1A hid the rest
  bool hidden_rest = false;  ///< a 0x1A hid the rest
  bool searched = true;      ///< the unread bytes of the block are known to hold no 0x1A
  LogStatus status;  ///< a read failed, taken at the read: what was handed out is not the whole log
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
  bool failed() const { return !status.ok(); }
};

/// The public functions of log/line_reader.h, on the state itself.
LogStatus start_reading(ReaderState& reader, const ScoreFile& file, LogWindow window = {});
bool read_batch(ReaderState& reader, LineBatch& batch);
LogStatus reading_status(const ReaderState& reader);

/// Starts reading `file` at `offset`, where a line starts, up to `stop`, the line there at log
/// position `first_line`. Nothing is read until the first batch.
void start_reading_range(ReaderState& reader, const ScoreFile& file, std::int64_t offset,
                         std::int64_t stop, std::int64_t first_line);

/// The reader's follow mode, as start_reading_range with `offset` where a line starts, except
/// that a last line without a line end is not handed out but held back (unfinished), and that
/// every byte read is added to `hashed`, whose length must reach `offset`. Reading in this mode
/// again from lines_end takes in what was appended since, the held line again with it.
void start_following_range(ReaderState& reader, const ScoreFile& file, std::int64_t offset,
                           std::int64_t stop, std::int64_t first_line, ContentHash& hashed);

/// Where the reader's next byte lies in the file.
std::int64_t reading_at(const ReaderState& reader);

/// Reads the next block into the reader, up to where its part ends, when the block in hand is
/// used up; false at the end of the part or of the file, or when the read fails (then `status`).
bool read_next_block(ReaderState& reader);

/// What next_line_start gives when no line end comes before its limit.
inline constexpr std::int64_t NO_LINE_END = -1;

/// Where the first line wholly behind `offset` starts: just behind the first line end at or
/// after it, in the bytes `bytes` that hold the file from `bytes_at` on. None when they hold no
/// line end there. The one rule by which every reading in parts or chunks cuts the log, so that
/// the pieces each side of a cut find the same line start.
std::optional<std::int64_t> next_line_start_in(std::string_view bytes, std::int64_t bytes_at,
                                               std::int64_t offset);

/// The same in the file, read into `block` up to `limit`: `first_look` bytes first, then a
/// block at a time. NO_LINE_END when no line end comes before `limit`; a read failure, taken at
/// the read, when a read fails.
LogResult<std::int64_t> next_line_start(const ScoreFile& file, std::int64_t offset,
                                        std::int64_t limit, std::span<char> block,
                                        std::size_t first_look);
