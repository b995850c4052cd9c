#include "log/read_in_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "tests/log_folder.h"
#include "tests/plain_reading.h"
#include "tests/read_window.h"
#include "tests/written_lines.h"

using ReadInOrderTest = LogFolder;

namespace {

// What reading in order hands out, put together as the chunks are delivered.
struct InOrder {
  std::array<std::vector<LineFields>, MOST_CHUNKS_IN_HAND> in_hand;
  std::array<std::int64_t, MOST_CHUNKS_IN_HAND> first_line{};
  std::vector<LineFields> delivered;
  bool in_log_order = true;  ///< every chunk's lines follow the chunk delivered before it
  std::int64_t first = 1;    ///< the position of the first line to be delivered
};

void take_in_order(InOrder& o, std::size_t slot, const LineBatch& batch) {
  std::vector<LineFields>& lines = o.in_hand[slot];
  if (lines.empty()) o.first_line[slot] = batch.first_line;
  // A chunk's batches follow each other.
  if (batch.first_line != o.first_line[slot] + static_cast<std::int64_t>(lines.size())) {
    o.in_log_order = false;
  }
  lines.insert(lines.end(), batch.lines.begin(), batch.lines.end());
}

bool deliver_in_order(InOrder& o, std::size_t slot) {
  std::vector<LineFields>& lines = o.in_hand[slot];
  if (!lines.empty() &&
      o.first_line[slot] != o.first + static_cast<std::int64_t>(o.delivered.size())) {
    o.in_log_order = false;
  }
  o.delivered.insert(o.delivered.end(), lines.begin(), lines.end());
  lines.clear();
  return true;
}

// Reads the log in order into `o`.
LogStatus read_into(InOrder& o, const ScoreFile& file, LogWindow window, std::int64_t part_bytes) {
  return read_in_order(
      file, window,
      [&o](std::size_t slot, const LineBatch& batch) { take_in_order(o, slot, batch); },
      [&o](std::size_t slot) { return deliver_in_order(o, slot); },
      [&o](std::size_t slot) { o.in_hand[slot].clear(); }, part_bytes);
}

}  // namespace

// Read in chunks on several threads, the log goes out in log order, every line once with its
// position: chunks of one byte to a block, lines longer than a chunk (70,000 bytes), blank
// lines, a 0x1A anywhere, bare LF line ends.
TEST_F(ReadInOrderTest, DeliversTheLogAsOneReaderReadsIt) {
  std::mt19937 random(12);
  for (int round = 0; round < 24; ++round) {
    std::string log = random_log_by_turns(random, round);
    if (round == 0) log = std::string(300000, '\n') + match_lines(100);  // more lines than are held
    open_log(log);
    for (const std::int64_t part_bytes :
         {std::int64_t{1024}, std::int64_t{5000}, std::int64_t{100000}}) {
      InOrder o;
      ASSERT_TRUE(read_into(o, file_, {}, part_bytes));
      EXPECT_TRUE(o.in_log_order) << "round " << round << ", parts of " << part_bytes;
      ASSERT_EQ(o.delivered, plain_lines(log)) << "round " << round << ", parts of " << part_bytes;
    }
  }
}

// A chunk that lies inside a long line costs what its own bytes cost: one line of 8 MiB (a run of
// NUL bytes, as a crash leaves) is read a few times over in all. Each chunk inside it searching on
// to the line's end read it some 64 times over.
TEST_F(ReadInOrderTest, ALongLineCostsItsOwnBytes) {
  const std::string log = std::string(std::size_t{8} << 20, '\0') + "\r\n" + match_lines(100);
  if (parts_for(static_cast<std::int64_t>(log.size()), PART_BYTES) == 1) {
    GTEST_SKIP() << "one core here: the log is read in one piece, with no chunks to cost more";
  }
  open_log(log);
  const std::atomic<std::int64_t>& bytes_read = count_bytes_read();
  InOrder o;
  ASSERT_TRUE(read_into(o, file_, {}, PART_BYTES));
  EXPECT_EQ(o.delivered, plain_lines(log));
  EXPECT_LT(bytes_read.load(), 6 * static_cast<std::int64_t>(log.size()));
}

// A thread held up in the middle of a chunk (as the system sets one aside for a time slice)
// holds up no other for long: a thread that waits for it takes the chunk up itself, its reading
// goes out, and the held-up one's is dropped when it ends, every line once and in log order.
// The held-up take waits until the chunk was taken up again, or gives up after 20 seconds.
TEST_F(ReadInOrderTest, AChunkHeldUpIsTakenUpByAnotherThread) {
  const std::string log = match_lines(20000);
  if (parts_for(static_cast<std::int64_t>(log.size()), 1000) == 1) {
    GTEST_SKIP() << "one core here: the log is read in one piece, by one thread";
  }
  open_log(log);
  InOrder o;
  std::atomic<std::int64_t> held{0};  // the first line of the batch held up, once one is
  std::atomic<int> held_taken{0};     // how many times a batch with that first line was taken
  std::atomic<std::thread::id> held_thread;
  std::atomic<std::size_t> held_slot{MOST_CHUNKS_IN_HAND};
  std::atomic<bool> held_dropped{false};
  const auto take = [&](std::size_t slot, const LineBatch& batch) {
    std::int64_t none = 0;
    if (batch.first_line > 10000 && held.compare_exchange_strong(none, batch.first_line)) {
      held_thread = std::this_thread::get_id();
      held_slot = slot;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (held_taken.load() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    } else if (batch.first_line == held.load()) {
      ++held_taken;
    }
    take_in_order(o, slot, batch);
  };
  const auto drop = [&](std::size_t slot) {
    o.in_hand[slot].clear();
    if (std::this_thread::get_id() == held_thread.load() && slot == held_slot.load()) {
      held_dropped = true;
    }
  };
  const LogStatus read = read_in_order(
      file_, {}, take, [&o](std::size_t slot) { return deliver_in_order(o, slot); }, drop, 1000);
  ASSERT_TRUE(read);
  EXPECT_GE(held_taken.load(), 1);
  EXPECT_TRUE(held_dropped.load());
  EXPECT_TRUE(o.in_log_order);
  EXPECT_EQ(o.delivered, plain_lines(log));
}

TEST_F(ReadInOrderTest, AReadErrorIsNotTheEnd) {
  const std::string log = match_lines(20000);  // thirteen blocks
  const std::vector<LineFields> whole = plain_lines(log);
  open_log(log);
  for (const std::int64_t failing_from : {std::int64_t{0}, std::int64_t{READ_BLOCK_SIZE} * 10,
                                          static_cast<std::int64_t>(log.size()) - 1}) {
    file_.handle.failing_reads_from = failing_from;
    for (const std::int64_t part_bytes : {std::int64_t{1000}, std::int64_t{0}}) {
      InOrder o;
      EXPECT_FALSE(read_into(o, file_, {}, part_bytes))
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
TEST_F(ReadInOrderTest, ARangeReadsThePlainSliceEveryWay) {
  std::mt19937 random(20);
  for (int round = 0; round < 6; ++round) {
    const std::string log = random_log_by_turns(random, round);
    open_log(log);
    const auto size = static_cast<std::int64_t>(plain_lines(log).size());
    std::uniform_int_distribution<std::int64_t> line(1, size + 2);
    std::vector<LogWindow> windows = {{std::nullopt, 1, size},
                                      {std::nullopt, size, std::nullopt},
                                      {5, std::nullopt, size},
                                      {3, size + 1, std::nullopt}};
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
      SCOPED_TRACE(testing::Message()
                   << "round " << round << " from " << window.from.value_or(-1) << " to "
                   << window.to.value_or(-1) << " latest " << window.latest.value_or(-1));
      const PlainWindow plain = plain_window(log, window);
      const Read read = read_all(file_, window);
      ASSERT_TRUE(read.ok);
      EXPECT_EQ(read.lines, plain.lines);
      EXPECT_EQ(read.first_line, plain.first_line);
      for (const std::int64_t part_bytes : {std::int64_t{2000}, std::int64_t{40000}}) {
        InParts parts;
        std::vector<LineFields> joined;
        const LogStatus read_in_parts_status = read_in_parts(
            file_, window,
            [&parts](std::size_t part, const LineBatch& batch) {
              if (part == 0 && parts.lines[0].empty()) parts.first_line = batch.first_line;
              parts.lines[part].insert(parts.lines[part].end(), batch.lines.begin(),
                                       batch.lines.end());
            },
            [&](std::size_t i) {
              joined.insert(joined.end(), parts.lines[i].begin(), parts.lines[i].end());
            },
            part_bytes);
        ASSERT_TRUE(read_in_parts_status);
        EXPECT_EQ(joined, plain.lines) << "in parts of " << part_bytes;
        if (!plain.lines.empty()) {
          EXPECT_EQ(parts.first_line, plain.first_line);
        }
        if (window.latest) continue;  // the export reads ranges only
        InOrder o;
        o.first = plain.first_line;
        ASSERT_TRUE(read_into(o, file_, window, part_bytes));
        EXPECT_TRUE(o.in_log_order);
        EXPECT_EQ(o.delivered, plain.lines) << "in order, parts of " << part_bytes;
      }
    }
  }
}
