/*
 * Checks the line-end count on small texts and on a log of about 25 blocks. Each test puts raw
 * bytes in place with open_log and then scans file_. The larger comparison holds a reference scan
 * to a plain std::count, then holds scans in parts to that reference, and last makes reads fail
 * part way.
 */
#include "log/log_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <vector>

#include "log/text_mode.h"
#include "tests/log_folder.h"
#include "tests/written_lines.h"

namespace {

using LogScanTest = LogFolder;

struct CountCase {
  std::string log;
  std::int64_t expected;
  // Prints the size alone, so that control bytes such as 0x1A stay out of the test output.
  friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.log.size() << " bytes"; }
};

class CountLines : public LogFolder, public testing::WithParamInterface<CountCase> {};

TEST_P(CountLines, CountsLineEndsBeforeAny1A) {
  open_log(GetParam().log);
  EXPECT_EQ(count_lines(file_), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CountLines,
                         testing::Values(CountCase{"", 0}, CountCase{"a\r\nb\r\n", 2},
                                         CountCase{"a\r\nno line end", 1},
                                         CountCase{"a\r\n\x1a"
                                                   "b\r\nc\r\n",
                                                   1},
                                         CountCase{"\r\r\n\n", 2}));

// A scan that ran past the 0x1A would give 40000.
TEST_F(LogScanTest, CountsAcrossBlocksAndStopsAtA1AFarIn) {
  std::string log;
  for (int i = 0; i < 20000; ++i) log += on_disk(A_BEATS_B_1);
  open_log(log + "\x1a" + log);
  EXPECT_EQ(count_lines(file_), 20000);
}

// Counted in parts on several threads, the log gives the same figures as on one, with a 0x1A in
// any part, and the block counts add up to the count.
TEST_F(LogScanTest, CountsInPartsAsOnOneThread) {
  std::string log;
  for (int i = 0; i < 40000; ++i) log += on_disk(A_BEATS_B_1);  // 25 blocks
  std::vector<std::string> logs = {log, log + "open"};
  // The first block, a middle one, both sides of a block boundary, and the very last byte.
  for (const std::size_t at : {std::size_t{5}, log.size() / 3, std::size_t{READ_BLOCK_SIZE} * 12,
                               std::size_t{READ_BLOCK_SIZE} * 12 - 1, log.size() - 1}) {
    std::string stopped = log;
    stopped[at] = '\x1a';
    logs.push_back(stopped);
  }
  for (const std::string& raw : logs) {
    open_log(raw);
    // The round before left reads failing from block 20 on; the full scans below need them all to
    // succeed.
    file_.handle.failing_reads_from = INT64_MAX;
    LogScan one;
    ASSERT_TRUE(scan_log(file_, one, true, 0));
    const std::int64_t plain_count = std::count(
        raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(readable_length(raw)), '\n');
    EXPECT_EQ(one.line_ends, plain_count);
    EXPECT_EQ(one.hidden_rest, readable_length(raw) < raw.size());
    EXPECT_EQ(
        std::accumulate(one.block_line_ends.begin(), one.block_line_ends.end(), std::int64_t{0}),
        plain_count);
    for (const std::int64_t part_bytes : {std::int64_t{1}, std::int64_t{READ_BLOCK_SIZE} * 5}) {
      LogScan parts;
      ASSERT_TRUE(scan_log(file_, parts, true, part_bytes));
      EXPECT_EQ(parts.line_ends, one.line_ends);
      EXPECT_EQ(parts.hidden_rest, one.hidden_rest);
      EXPECT_EQ(parts.block_line_ends, one.block_line_ends);
    }
    file_.handle.failing_reads_from = std::int64_t{READ_BLOCK_SIZE} * 20;
    // A read error behind a 0x1A is never met; one before it fails the count, with the disk's
    // reason.
    LogScan failing;
    // Four of the seven logs stop at or before block 12 and succeed; the two unstopped ones and
    // the one stopped at its last byte reach block 20 and fail.
    const LogStatus expected =
        readable_length(raw) < READ_BLOCK_SIZE * 20 ? LOG_OK : LogStatus{LogFailure::read, EIO};
    EXPECT_EQ(scan_log(file_, failing, false, 1), expected);
  }
}

}  // namespace
