// A window of the log read through the line reader, batch after batch, each checked to follow
// the one before: what the tests of the readers compare with the plain reading.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "log/line_reader.h"

struct Read {
  std::vector<LineFields> lines;
  std::int64_t first_line = 0;  ///< the position of the first line handed out, 0 for none
  bool ok = false;
};

inline Read read_all(const ScoreFile& file, LogWindow window = {}) {
  Read read;
  LineReader reader;
  read.ok = start_reading(reader, file, window).ok();
  std::int64_t expected_next = 0;
  for (LineBatch batch; read_batch(reader, batch);) {
    if (read.first_line == 0) read.first_line = batch.first_line;
    EXPECT_TRUE(expected_next == 0 || batch.first_line == expected_next);
    EXPECT_LE(batch.lines.size(), BATCH_LINES);
    expected_next = batch.first_line + static_cast<std::int64_t>(batch.lines.size());
    read.lines.insert(read.lines.end(), batch.lines.begin(), batch.lines.end());
  }
  read.ok = read.ok && reading_status(reader).ok();
  return read;
}
