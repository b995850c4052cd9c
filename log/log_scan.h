// The counting pass over score.txt: its line ends, which are its matches, and the first 0x1A,
// which ends what every reader reads. Recording numbers a new match by it, undo finds the last
// line behind it, and the reader finds where a latest-N window or a range starts by its counts
// per block.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/threads.h"
#include "log/log_status.h"
#include "log/score_file.h"

/// What one pass over the log finds.
struct LogScan {
  std::int64_t line_ends = 0;     ///< in the readable part
  bool hidden_rest = false;       ///< a 0x1A byte hides the rest of the file from every reader
  std::int64_t readable_end = 0;  ///< where the readable data ends
  /// The line ends in each READ_BLOCK_SIZE block of the file from its start, up to the block
  /// that ends the readable data; only when asked for.
  std::vector<std::uint32_t> block_line_ends;
};

/// Counts the line ends of the readable part of the log in one pass: in parts of at least
/// `part_bytes` on several threads, where the log is that large and the machine has more than
/// one core, with the same figures as one thread, into `scan`. A read failure when the log could
/// not be read.
LogStatus scan_log(const ScoreFile& file, LogScan& scan, bool per_block = false,
                   std::int64_t part_bytes = PART_BYTES);

/// The number of line ends in the readable part of the log, that is the number of recorded
/// matches; none when the log could not be read.
std::optional<std::int64_t> count_lines(const ScoreFile& file);
