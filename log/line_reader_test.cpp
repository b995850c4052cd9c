// The one door into the log, tested through its door: the fields and positions of the lines it
// hands out, the window of the latest lines, read errors, and agreement with the plain reading
// for every line in the written shape, changed or not.
#include "log/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// A log whose line ends are bare LF, as an editor or a checkout that converts line ends leaves
// it, reads as the plain reading reads it: written lines, changed ones and a mix of both ends.
TEST_F(LineReaderTest, ReadsLinesEndingInABareLfAsThePlainReadingDoes) {
  std::string bare;
  std::string mixed;
  for (char own = 'a'; own <= 'k'; ++own) {
    for (char opponent = 'a'; opponent <= 'k'; ++opponent) {
      for (std::int64_t number : {7LL, 100000LL}) {
        const std::string line = format_score_line(number, own, opponent, LOSS_CODE);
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
  const std::string log = std::string(first_line - 2, 'x') + "\r\n" + lines(4000);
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
  const std::string log = lines(5000);
  for (const std::size_t at : {std::size_t{0}, std::size_t{40 * 700}, std::size_t{40 * 700 + 17},
                               std::size_t{READ_BLOCK_SIZE - 1}, std::size_t{READ_BLOCK_SIZE},
                               log.size() - 1}) {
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
  const auto take = [](void* context, std::size_t part, const LineBatch& batch) {
    Collected& collected = *static_cast<Collected*>(context);
    if (part == 0 && collected.parts[0].empty()) collected.first_line = batch.first_line;
    collected.parts[part].insert(collected.parts[part].end(), batch.lines.begin(),
                                 batch.lines.end());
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
        const std::optional<std::size_t> kept =
            read_in_parts(file_, {latest}, take, &collected, part_bytes);
        ASSERT_TRUE(kept);
        std::vector<LineFields> joined;
        for (std::size_t part = 0; part < *kept; ++part) {
          joined.insert(joined.end(), collected.parts[part].begin(), collected.parts[part].end());
        }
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
  open_log(lines(20000));  // thirteen blocks
  file_.handle.failing_reads_from = std::int64_t{READ_BLOCK_SIZE} * 10;
  const auto take = [](void*, std::size_t, const LineBatch&) {};
  EXPECT_EQ(read_in_parts(file_, {}, take, nullptr, 1000), std::nullopt);
  EXPECT_EQ(read_in_parts(file_, {5}, take, nullptr, 1000), std::nullopt);
}

}  // namespace

namespace {

// What reading in order hands out, put together as the chunks are delivered.
struct InOrder {
  std::array<std::vector<LineFields>, MOST_CHUNKS_IN_HAND> in_hand;
  std::array<std::int64_t, MOST_CHUNKS_IN_HAND> first_line{};
  std::vector<LineFields> delivered;
  bool in_log_order = true;  ///< every chunk's lines follow the chunk delivered before it
  std::int64_t first = 1;    ///< the position of the first line to be delivered
};

void take_in_order(void* context, std::size_t slot, const LineBatch& batch) {
  InOrder& o = *static_cast<InOrder*>(context);
  std::vector<LineFields>& lines = o.in_hand[slot];
  if (lines.empty()) o.first_line[slot] = batch.first_line;
  // A chunk's batches follow each other.
  if (batch.first_line != o.first_line[slot] + static_cast<std::int64_t>(lines.size())) {
    o.in_log_order = false;
  }
  lines.insert(lines.end(), batch.lines.begin(), batch.lines.end());
}

bool deliver_in_order(void* context, std::size_t slot) {
  InOrder& o = *static_cast<InOrder*>(context);
  std::vector<LineFields>& lines = o.in_hand[slot];
  if (!lines.empty() &&
      o.first_line[slot] != o.first + static_cast<std::int64_t>(o.delivered.size())) {
    o.in_log_order = false;
  }
  o.delivered.insert(o.delivered.end(), lines.begin(), lines.end());
  lines.clear();
  return true;
}

}  // namespace

// Read in chunks on several threads, the log goes out in log order, every line once with its
// position: chunks of one byte to a block, lines longer than a chunk (70,000 bytes), blank
// lines, a 0x1A anywhere, bare LF line ends.
TEST_F(LineReaderTest, InOrderDeliversTheLogAsOneReaderReadsIt) {
  std::mt19937 random(12);
  for (int round = 0; round < 24; ++round) {
    std::string log = random_log_by_turns(random, round);
    if (round == 0) log = std::string(300000, '\n') + lines(100);  // more lines than are held
    open_log(log);
    for (const std::int64_t part_bytes : {std::int64_t{1024}, std::int64_t{5000}, std::int64_t{100000}}) {
      InOrder o;
      ASSERT_TRUE(read_in_order(file_, {}, take_in_order, deliver_in_order, &o, part_bytes));
      EXPECT_TRUE(o.in_log_order) << "round " << round << ", parts of " << part_bytes;
      ASSERT_EQ(o.delivered, plain_lines(log)) << "round " << round << ", parts of " << part_bytes;
    }
  }
}

// A chunk that lies inside a long line costs what its own bytes cost: one line of 8 MiB (a run of
// NUL bytes, as a crash leaves) is read a few times over in all. Each chunk inside it searching on
// to the line's end read it some 64 times over.
TEST_F(LineReaderTest, InOrderALongLineCostsItsOwnBytes) {
  const std::string log = std::string(std::size_t{8} << 20, '\0') + "\r\n" + lines(100);
  if (parts_for(static_cast<std::int64_t>(log.size()), PART_BYTES) == 1) {
    GTEST_SKIP() << "one core here: the log is read in one piece, with no chunks to cost more";
  }
  open_log(log);
  const std::atomic<std::int64_t>& bytes_read = count_bytes_read();
  InOrder o;
  ASSERT_TRUE(read_in_order(file_, {}, take_in_order, deliver_in_order, &o, PART_BYTES));
  EXPECT_EQ(o.delivered, plain_lines(log));
  EXPECT_LT(bytes_read.load(), 6 * static_cast<std::int64_t>(log.size()));
}

TEST_F(LineReaderTest, InOrderAReadErrorIsNotTheEnd) {
  const std::string log = lines(20000);  // thirteen blocks
  const std::vector<LineFields> whole = plain_lines(log);
  open_log(log);
  for (const std::int64_t failing_from : {std::int64_t{0}, std::int64_t{READ_BLOCK_SIZE} * 10,
                                          static_cast<std::int64_t>(log.size()) - 1}) {
    file_.handle.failing_reads_from = failing_from;
    for (const std::int64_t part_bytes : {std::int64_t{1000}, std::int64_t{0}}) {
      InOrder o;
      EXPECT_FALSE(read_in_order(file_, {}, take_in_order, deliver_in_order, &o, part_bytes))
          << failing_from << ", parts of " << part_bytes;
      // What went out before the error is the log's first lines.
      EXPECT_TRUE(o.in_log_order);
      ASSERT_LT(o.delivered.size(), whole.size());
      EXPECT_TRUE(std::equal(o.delivered.begin(), o.delivered.end(), whole.begin()));
    }
  }
}

namespace {

// The lines of a window as the plain reading gives them: the range by position, 1 for the
// first line, then the latest of those, counted back from the range's end, or from the last
// line end where the range reaches past it (a last line without one is always read).
struct PlainWindow {
  std::vector<LineFields> lines;
  std::int64_t first_line = 0;
};

PlainWindow plain_window(const std::string& log, LogWindow window) {
  const std::vector<LineFields> all = plain_lines(log);
  const auto size = static_cast<std::int64_t>(all.size());
  const std::int64_t line_ends = plain_line_count(log);
  const std::int64_t end = window.to ? std::min(*window.to, size) : size;
  const std::int64_t back_from = window.to && *window.to <= line_ends ? *window.to : line_ends;
  std::int64_t first = window.from.value_or(1);
  if (window.latest) first = std::max(first, back_from - *window.latest + 1);
  PlainWindow plain;
  for (std::int64_t n = std::max<std::int64_t>(first, 1); n <= end; ++n) {
    if (plain.first_line == 0) plain.first_line = n;
    plain.lines.push_back(all[static_cast<std::size_t>(n - 1)]);
  }
  return plain;
}

struct InParts {
  std::array<std::vector<LineFields>, MOST_PARTS> lines;
  std::int64_t first_line = 0;
};

}  // namespace

// A range by line numbers, with or without the latest N of it, reads exactly the plain slice,
// from one reader, in parts at once and in order on threads: ranges starting and ending inside
// blocks and at their edges, beyond the log, on the last line without a line end, behind a
// 0x1A, with bare LF line ends.
TEST_F(LineReaderTest, ARangeReadsThePlainSliceEveryWay) {
  std::mt19937 random(20);
  for (int round = 0; round < 6; ++round) {
    const std::string log = random_log_by_turns(random, round);
    open_log(log);
    const auto size = static_cast<std::int64_t>(plain_lines(log).size());
    std::uniform_int_distribution<std::int64_t> line(1, size + 2);
    std::vector<LogWindow> windows = {{std::nullopt, 1, size}, {std::nullopt, size, std::nullopt},
                                      {5, std::nullopt, size}, {3, size + 1, std::nullopt}};
    for (int i = 0; i < 8; ++i) {
      std::int64_t from = line(random);
      std::int64_t to = line(random);
      if (from > to) std::swap(from, to);
      LogWindow window{std::nullopt, from, to};
      if (i % 3 == 0) window.from.reset();
      if (i % 3 == 1) window.latest = static_cast<std::int64_t>(random() % 400);
      if (i % 5 == 4) window.to.reset();
      windows.push_back(window);
    }
    for (const LogWindow& window : windows) {
      SCOPED_TRACE(testing::Message() << "round " << round << " from " << window.from.value_or(-1)
                                      << " to " << window.to.value_or(-1) << " latest "
                                      << window.latest.value_or(-1));
      const PlainWindow plain = plain_window(log, window);
      const Read read = read_all(file_, window);
      ASSERT_TRUE(read.ok);
      EXPECT_EQ(read.lines, plain.lines);
      EXPECT_EQ(read.first_line, plain.first_line);
      for (const std::int64_t part_bytes : {std::int64_t{2000}, std::int64_t{40000}}) {
        InParts parts;
        const std::optional<std::size_t> kept = read_in_parts(
            file_, window,
            [](void* context, std::size_t part, const LineBatch& batch) {
              InParts& p = *static_cast<InParts*>(context);
              if (part == 0 && p.lines[0].empty()) p.first_line = batch.first_line;
              p.lines[part].insert(p.lines[part].end(), batch.lines.begin(), batch.lines.end());
            },
            &parts, part_bytes);
        ASSERT_TRUE(kept.has_value());
        std::vector<LineFields> joined;
        for (std::size_t i = 0; i < *kept; ++i) {
          joined.insert(joined.end(), parts.lines[i].begin(), parts.lines[i].end());
        }
        EXPECT_EQ(joined, plain.lines) << "in parts of " << part_bytes;
        if (!plain.lines.empty()) {
          EXPECT_EQ(parts.first_line, plain.first_line);
        }
        if (window.latest) continue;  // the export reads ranges only
        InOrder o;
        o.first = plain.first_line;
        ASSERT_TRUE(read_in_order(file_, window, take_in_order, deliver_in_order, &o, part_bytes));
        EXPECT_TRUE(o.in_log_order);
        EXPECT_EQ(o.delivered, plain.lines) << "in order, parts of " << part_bytes;
      }
    }
  }
}
