// The one door into the log, tested through its door: the fields and positions of the lines it
// hands out, the window of the latest lines, read errors, and agreement with the plain reading
// for every line in the written shape, changed or not.
#include "log/line_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/log_folder.h"
#include "tests/plain_reading.h"

namespace {

struct Read {
  std::vector<LineFields> lines;
  std::int64_t first_line = 0;  ///< the position of the first line handed out, 0 for none
  bool ok = false;
};

Read read_all(const ScoreFile& file, LogWindow window = {}) {
  Read read;
  LineReader reader;
  read.ok = start_reading(reader, file, window);
  std::int64_t expected_next = 0;
  for (LineBatch batch; read_batch(reader, batch);) {
    if (read.first_line == 0) read.first_line = batch.first_line;
    EXPECT_TRUE(expected_next == 0 || batch.first_line == expected_next);
    EXPECT_LE(batch.lines.size(), BATCH_LINES);
    expected_next = batch.first_line + static_cast<std::int64_t>(batch.lines.size());
    read.lines.insert(read.lines.end(), batch.lines.begin(), batch.lines.end());
  }
  read.ok = read.ok && !read_failed(reader);
  return read;
}

class LineReaderTest : public LogFolder {
 protected:
  Read read_log_as(const std::string& raw, LogWindow window = {}) {
    open_log(raw);
    return read_all(file_, window);
  }
};

const LineFields BLANK{NO_NAME, NO_FIELD, NO_FIELD};
const LineFields A_B_WIN{'a', 'b', WIN_CODE};
const std::string A_BEATS_B = to_file_text(format_score_line(1, 'a', 'b', WIN_CODE));

using Lines = std::vector<LineFields>;

TEST_F(LineReaderTest, HandsOutEveryLineInTextMode) {
  EXPECT_EQ(read_log_as("").lines, Lines{});
  EXPECT_EQ(read_log_as("\r\n\r\n").lines, (Lines{BLANK, BLANK}));
  // CR bytes vanish wherever they are, and a tail of nothing but CRs is no line.
  EXPECT_EQ(read_log_as("\r" + A_BEATS_B + "\r\r").lines, Lines{A_B_WIN});
  // A last line without its line end still counts.
  EXPECT_EQ(read_log_as(A_BEATS_B + A_BEATS_B.substr(0, 38)).lines, (Lines{A_B_WIN, A_B_WIN}));
  // Nothing after a 0x1A exists for a reader.
  EXPECT_EQ(read_log_as(A_BEATS_B + "\x1a" + A_BEATS_B).lines, Lines{A_B_WIN});
  const Read one = read_log_as(A_BEATS_B);
  EXPECT_TRUE(one.ok);
  EXPECT_EQ(one.first_line, 1);
}

TEST_F(LineReaderTest, ReadsLongLinesAndLinesAcrossBlocks) {
  const std::string huge(1 << 20, 'x');  // spans several read blocks
  std::string raw = huge + A_BEATS_B + huge + "\r\n";
  Lines expected{A_B_WIN, BLANK};
  for (int i = 1; i <= 20000; ++i) {
    const char own = static_cast<char>('a' + i % 11);
    const char opponent = static_cast<char>('a' + i % 7);
    const char outcome = static_cast<char>('1' + i % 2);
    raw += to_file_text(format_score_line(i, own, opponent, outcome));
    expected.push_back({own, opponent, outcome});
  }
  EXPECT_EQ(read_log_as(raw).lines, expected);
}

struct WindowCase {
  const char* name;
  std::string raw;
  std::optional<std::int64_t> latest;
  std::int64_t first_line;  ///< 0 when no line is handed out
  std::size_t lines;
  friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
};

class LatestLines : public LineReaderTest, public testing::WithParamInterface<WindowCase> {};

TEST_P(LatestLines, StartWhereTheWindowDoes) {
  const WindowCase& c = GetParam();
  const Read read = read_log_as(c.raw, {c.latest});
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.first_line, c.first_line);
  EXPECT_EQ(read.lines.size(), c.lines);
}

std::string lines(int count) {
  std::string raw;
  for (int i = 1; i <= count; ++i) raw += to_file_text(format_score_line(i, 'c', 'd', LOSS_CODE));
  return raw;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LatestLines,
    testing::Values(WindowCase{"WholeLog", lines(5), std::nullopt, 1, 5},
                    WindowCase{"LatestTwo", lines(5), 2, 4, 2},
                    WindowCase{"LatestZero", lines(5), 0, 0, 0},
                    WindowCase{"BeyondTheLog", lines(5), 99, 1, 5},
                    WindowCase{"BeyondAnyLog", lines(5), INT64_MAX, 1, 5},
                    // The window counts line ends, so a last line without one is always read.
                    WindowCase{"OpenLastLineAlwaysRead", lines(3) + "open", 0, 4, 1},
                    WindowCase{"OpenLastLineAndOneMore", lines(3) + "open", 1, 3, 2},
                    WindowCase{"AcrossManyBlocks", lines(30000), 1000, 29001, 1000},
                    WindowCase{"EmptyLog", "", 3, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineReaderTest, AMissingLogReadsAsEmpty) {
  ASSERT_TRUE(open_score_file(file_, "missing.txt", false));
  const Read read = read_all(file_, {1});
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.lines, Lines{});
  EXPECT_FALSE(std::filesystem::exists("missing.txt"));
}

// A read error must never look like the end of the log.
TEST_F(LineReaderTest, AReadErrorIsNotTheEnd) {
  open_log(lines(5000));  // three blocks
  for (const std::int64_t failing_from : {std::int64_t{0}, std::int64_t{READ_BLOCK_SIZE} * 2}) {
    file_.handle.failing_reads_from = failing_from;
    for (const LogWindow window : {LogWindow{}, LogWindow{10}}) {
      EXPECT_FALSE(read_all(file_, window).ok) << failing_from;
    }
  }
}

// Every line the program writes, and every change of one byte of it, reads as the plain
// reading reads it: the positional path takes exactly the lines it may.
TEST_F(LineReaderTest, AgreesWithThePlainReadingOnWrittenAndChangedLines) {
  std::string written;
  for (char own = 'a'; own <= 'k'; ++own) {
    for (char opponent = 'a'; opponent <= 'k'; ++opponent) {
      for (char outcome : {WIN_CODE, LOSS_CODE}) {
        for (std::int64_t number : {1LL, 99999LL, 100000LL, 1234567890123LL}) {
          written += to_file_text(format_score_line(number, own, opponent, outcome));
        }
      }
    }
  }
  EXPECT_EQ(read_log_as(written).lines, plain_lines(written));
  // The same lines after an editor converted the log to UTF-8 have the same fields.
  const std::string converted = utf8_from_shift_jis(written);
  EXPECT_EQ(read_log_as(converted).lines, read_log_as(written).lines);

  const std::string bytes = std::string("\0\r\n\x1a vs09!?@\x40\x7f\x80\xff", 17) +
                            "\x8f\x9f\x95\x89\x81\x83\x97\x96\xe4";
  for (char b : bytes) {
    std::string changed_lines;
    for (const auto& [own, opponent, outcome] :
         {std::tuple{'a', 'f', '1'}, {'e', 'i', '2'}, {'c', 'k', '2'}, {'d', 'g', '1'}}) {
      const std::string line = to_file_text(format_score_line(42, own, opponent, outcome));
      for (std::size_t at = 0; at < line.size(); ++at) {
        std::string changed = line;
        changed[at] = b;
        changed_lines += changed + "\r\n";
      }
    }
    ASSERT_EQ(read_log_as(changed_lines).lines, plain_lines(changed_lines)) << int(b);
  }
}

TEST_F(LineReaderTest, ReadsAnyLogAsThePlainReadingDoes) {
  std::mt19937 random(5);
  for (int round = 0; round < 30; ++round) {
    const std::string log = random_log(random);
    const std::vector<LineFields> plain = plain_lines(log);
    const std::int64_t line_ends = plain_line_count(log);
    ASSERT_EQ(read_log_as(log).lines, plain) << "round " << round;
    for (const std::int64_t latest : {std::int64_t{0}, std::int64_t{1}, line_ends / 3}) {
      const std::size_t skipped =
          static_cast<std::size_t>(std::max<std::int64_t>(line_ends - latest, 0));
      const Read read = read_all(file_, {latest});
      ASSERT_EQ(read.lines,
                std::vector<LineFields>(plain.begin() + static_cast<long>(skipped), plain.end()))
          << "round " << round << ", latest " << latest;
      if (!read.lines.empty()) {
        EXPECT_EQ(read.first_line, static_cast<std::int64_t>(skipped) + 1);
      }
    }
  }
}

}  // namespace
