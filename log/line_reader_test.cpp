// The one door into the log, tested through its door: the fields and positions of the lines it
// hands out, the window of the latest lines, read errors, and agreement with the plain reading
// for every line in the written shape, changed or not.
#include "log/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <random>
#include <vector>

#include "log/read_in_order.h"
#include "log/score_line.h"
#include "tests/log_folder.h"
#include "tests/plain_reading.h"
#include "tests/read_window.h"
#include "tests/written_lines.h"

namespace {

class LineReaderTest : public LogFolder {
 protected:
  Read read_log_as(const std::string& raw, LogWindow window = {}) {
    open_log(raw);
    return read_all(file_, window);
  }
};

const LineFields BLANK{Own::no_name, Opponent::none, Outcome::none};
const LineFields A_B_WIN{Own{'a'}, Opponent{'b'}, Outcome::win};
const std::string A_BEATS_B =
    to_file_text(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win));

using Lines = std::vector<LineFields>;

TEST_F(LineReaderTest, HandsOutEveryLineInTextMode) {
  EXPECT_EQ(read_log_as("").lines, Lines{});
  EXPECT_EQ(read_log_as("\r\n\r\n").lines, (Lines{BLANK, BLANK}));
  // CR bytes vanish wherever they are, and an end of nothing but CRs is no line.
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
    const Own own = code_of_index<Own>(i % 11);
    const Opponent opponent = code_of_index<Opponent>(i % 7);
    const Outcome outcome = i % 2 ? Outcome::loss : Outcome::win;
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

INSTANTIATE_TEST_SUITE_P(
    Windows, LatestLines,
    testing::Values(WindowCase{"WholeLog", match_lines(5), std::nullopt, 1, 5},
                    WindowCase{"LatestTwo", match_lines(5), 2, 4, 2},
                    WindowCase{"LatestZero", match_lines(5), 0, 0, 0},
                    WindowCase{"BeyondTheLog", match_lines(5), 99, 1, 5},
                    WindowCase{"BeyondAnyLog", match_lines(5), INT64_MAX, 1, 5},
                    // The window counts line ends, so a last line without one is always read.
                    WindowCase{"OpenLastLineAlwaysRead", match_lines(3) + "open", 0, 4, 1},
                    WindowCase{"OpenLastLineAndOneMore", match_lines(3) + "open", 1, 3, 2},
                    WindowCase{"AcrossManyBlocks", match_lines(30000), 1000, 29001, 1000},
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
  open_log(match_lines(5000));  // three blocks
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
      for (Outcome outcome : {Outcome::win, Outcome::loss}) {
        for (std::int64_t number : {1LL, 99999LL, 100000LL, 1234567890123LL}) {
          written += to_file_text(format_score_line(number, Own{own}, Opponent{opponent}, outcome));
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
    for (const auto& [own, opponent, outcome] : {std::tuple{Own{'a'}, Opponent{'f'}, Outcome::win},
                                                 {Own{'e'}, Opponent{'i'}, Outcome::loss},
                                                 {Own{'c'}, Opponent{'k'}, Outcome::loss},
                                                 {Own{'d'}, Opponent{'g'}, Outcome::win}}) {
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

// A log whose line ends are bare LF, as an editor or a checkout that converts line ends leaves
// it, reads as the plain reading reads it: written lines, changed ones and a mix of both ends.
TEST_F(LineReaderTest, ReadsLinesEndingInABareLfAsThePlainReadingDoes) {
  std::string bare;
  std::string mixed;
  for (char own = 'a'; own <= 'k'; ++own) {
    for (char opponent = 'a'; opponent <= 'k'; ++opponent) {
      for (std::int64_t number : {7LL, 100000LL}) {
        const std::string line =
            format_score_line(number, Own{own}, Opponent{opponent}, Outcome::loss);
        bare += line;
        mixed += number == 7 ? line : to_file_text(line);
        std::string changed = line;
        changed[static_cast<std::size_t>(own - 'a') * 3 % line.size()] = '\r';
        mixed += changed;
      }
    }
  }
  EXPECT_EQ(read_log_as(bare).lines, plain_lines(bare));
  EXPECT_EQ(read_log_as(mixed).lines, plain_lines(mixed));
  EXPECT_EQ(read_log_as(A_BEATS_B.substr(0, 38) + "\n").lines, Lines{A_B_WIN});
}

// What the plain reading hands out of `log` after the first `skip` lines.
std::vector<LineFields> after(const std::string& log, std::int64_t skip) {
  const std::vector<LineFields> plain = plain_lines(log);
  return {plain.begin() + std::min<std::int64_t>(skip, static_cast<std::int64_t>(plain.size())),
          plain.end()};
}

// The window starts in the block its first line lies in: inside a block, at the first line of a
// block, at its last line, and where a line end is a block's last byte.
TEST_F(LineReaderTest, WindowsStartingAnywhereInABlock) {
  // 1637 written lines of 40 bytes behind a first line that makes a line end the block's last
  // byte: line 1638 starts the second block.
  const std::size_t first_line = READ_BLOCK_SIZE - 1637 * 40;
  const std::string log = std::string(first_line - 2, 'x') + "\r\n" + match_lines(4000);
  ASSERT_EQ(log.substr(READ_BLOCK_SIZE - 2, 2), "\r\n");
  const std::int64_t total = 4001;
  open_log(log);
  for (std::int64_t skip : {0, 1, 2, 1636, 1637, 1638, 1639, 3275, 3276, 3277, 4000, 4001}) {
    const Read read = read_all(file_, {total - skip});
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.lines, after(log, skip)) << "skip " << skip;
    if (skip < total) {
      EXPECT_EQ(read.first_line, skip + 1) << "skip " << skip;
    }
  }
}

// A 0x1A amid written lines ends the data exactly there, while the lines before it go by
// position; a window counts only the line ends before it.
TEST_F(LineReaderTest, A1AAmidWrittenLinesEndsTheData) {
  const std::string log = match_lines(5000);
  for (const std::size_t at :
       {std::size_t{0}, std::size_t{40 * 700}, std::size_t{40 * 700 + 17},
        std::size_t{READ_BLOCK_SIZE - 1}, std::size_t{READ_BLOCK_SIZE}, log.size() - 1}) {
    std::string stopped = log;
    stopped[at] = '\x1a';
    ASSERT_EQ(read_log_as(stopped).lines, plain_lines(stopped)) << at;
    const std::int64_t line_ends = plain_line_count(stopped);
    for (const std::int64_t latest : {std::int64_t{0}, std::int64_t{1}, std::int64_t{2000}}) {
      ASSERT_EQ(read_all(file_, {latest}).lines,
                after(stopped, std::max<std::int64_t>(line_ends - latest, 0)))
          << at << ", latest " << latest;
    }
  }
}

// Reading in parts on several threads hands out the same lines as one reader: the kept parts,
// put together in order, are the window.
TEST_F(LineReaderTest, PartsHandOutTheSameLinesAsOneReader) {
  struct Collected {
    std::array<std::vector<LineFields>, MOST_PARTS> parts;
    std::int64_t first_line = 0;
  };
  std::mt19937 random(11);
  for (int round = 0; round < 30; ++round) {
    const std::string log = random_log_by_turns(random, round);
    open_log(log);
    const std::int64_t line_ends = plain_line_count(log);
    for (const std::optional<std::int64_t> latest :
         {std::optional<std::int64_t>{}, std::optional<std::int64_t>{line_ends / 2}}) {
      for (const std::int64_t part_bytes : {std::int64_t{1}, std::int64_t{5000}, PART_BYTES}) {
        Collected collected;
        std::vector<LineFields> joined;
        const LogStatus read = read_in_parts(
            file_, {latest},
            [&collected](std::size_t part, const LineBatch& batch) {
              if (part == 0 && collected.parts[0].empty()) collected.first_line = batch.first_line;
              collected.parts[part].insert(collected.parts[part].end(), batch.lines.begin(),
                                           batch.lines.end());
            },
            [&](std::size_t part) {
              joined.insert(joined.end(), collected.parts[part].begin(),
                            collected.parts[part].end());
            },
            part_bytes);
        ASSERT_TRUE(read);
        const std::int64_t skip = latest ? std::max<std::int64_t>(line_ends - *latest, 0) : 0;
        ASSERT_EQ(joined, after(log, skip))
            << "round " << round << ", parts of " << part_bytes << " bytes";
        if (!joined.empty()) {
          EXPECT_EQ(collected.first_line, skip + 1);
        }
      }
    }
  }
}

TEST_F(LineReaderTest, AReadErrorInAnyPartIsNotTheEnd) {
  open_log(match_lines(20000));  // thirteen blocks
  file_.handle.failing_reads_from = std::int64_t{READ_BLOCK_SIZE} * 10;
  const auto take = [](std::size_t, const LineBatch&) {};
  bool joined = false;
  const auto join = [&joined](std::size_t) { joined = true; };
  // The reason is the disk's, kept from the read that failed.
  EXPECT_EQ(read_in_parts(file_, {}, take, join, 1000), (LogStatus{LogFailure::read, EIO}));
  EXPECT_EQ(read_in_parts(file_, {5}, take, join, 1000), (LogStatus{LogFailure::read, EIO}));
  EXPECT_FALSE(joined) << "a part was joined although the reading failed";
}

}  // namespace
