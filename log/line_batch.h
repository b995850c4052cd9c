// What a reading of the log is asked for and what it hands out: the window of lines it covers and
// the batches of their fields. Shared by the reader's door (log/line_reader.h) and what the log's
// own readings keep below it (log/line_reader_state.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "log/line_fields.h"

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
  /// The lines' fingerprints (log/facts.h), one for each, where the reading was asked for them
  /// (read_in_order); empty otherwise, or where a line was too long to be hashed in one look.
  std::span<const std::uint32_t> fingerprints = {};
};

/// How many lines one batch holds at most.
inline constexpr std::size_t BATCH_LINES = 4096;
