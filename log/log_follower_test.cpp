// The reader's follow mode, against every way the log changes: by a record, by an editor that
// saves in place (the same size, shorter, longer, truncated and written again), by one that
// renames a new file over it, by removal, by a save in UTF-16. After each look the lines handed
// over since the last restart, and the line held back, are what a whole reading of the log now
// gives, and the look says which kind of change it was.
#include "log/log_follower.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "log/score_line.h"
#include "log/text_mode.h"
#include "tests/scratch.h"
#include "tests/written_lines.h"

namespace {

// What a consumer was handed: every line since the last restart, with its position.
struct Handed {
  int restarts = 0;
  std::vector<std::pair<std::int64_t, LineFields>> lines;
};

// Every line of the log as the reader reads it from the start.
std::vector<LineFields> read_whole(const std::filesystem::path& path) {
  ScoreFile file;
  EXPECT_TRUE(open_score_file(file, path.string(), false));
  LineReader reader;
  EXPECT_TRUE(start_reading(reader, file));
  std::vector<LineFields> all;
  for (LineBatch batch; read_batch(reader, batch);)
    all.insert(all.end(), batch.lines.begin(), batch.lines.end());
  return all;
}

class FollowModeTest : public ::testing::Test {
 protected:
  FollowResult start(FollowOptions options = {}) {
    options.bytes_read = &bytes_read_;
    return start_following(follower_, scratch_.log_path().string(), consumer(), options);
  }
  FollowResult look() { return follow_log(follower_, consumer()); }

  // The lines handed over and the one held back are those of the log as it now reads,
  // `ends_open` telling whether its last line lacks a line end.
  void expect_the_log(bool ends_open, const std::string& step) {
    const std::vector<LineFields> all = std::filesystem::exists(scratch_.log_path())
                                            ? read_whole(scratch_.log_path())
                                            : std::vector<LineFields>{};
    const std::size_t ended = all.size() - (ends_open ? 1 : 0);
    ASSERT_EQ(handed_.lines.size(), ended) << step;
    for (std::size_t i = 0; i < ended; ++i) {
      EXPECT_EQ(handed_.lines[i].first, static_cast<std::int64_t>(i) + 1) << step;
      EXPECT_EQ(handed_.lines[i].second, all[i]) << step << ", line " << i + 1;
    }
    if (ends_open) {
      EXPECT_EQ(unfinished_line(follower_), all.back()) << step;
    } else {
      EXPECT_FALSE(unfinished_line(follower_)) << step;
    }
  }

  std::filesystem::path path() const { return scratch_.log_path(); }
  std::int64_t bytes_read() const { return bytes_read_; }

  Scratch scratch_;
  Handed handed_;

 private:
  FollowConsumer consumer() { return {restart_, take_}; }
  std::function<void()> restart_ = [this] {
    ++handed_.restarts;
    handed_.lines.clear();
  };
  std::function<void(const LineBatch&)> take_ = [this](const LineBatch& batch) {
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      handed_.lines.emplace_back(batch.first_line + static_cast<std::int64_t>(i), batch.lines[i]);
    }
  };
  LogFollower follower_;
  std::atomic<std::int64_t> bytes_read_{0};
};

void append(const std::filesystem::path& path, std::string_view bytes) {
  write_file(path, read_file(path) + std::string(bytes));
}

// Writes `bytes` over the log in place from its start, as an editor that saves into the same
// file does, and cuts it to their length.
void save_in_place(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
  close(fd);
}

// The log with the outcome of match `number` turned, the same size.
std::string turned(const std::filesystem::path& path, std::int64_t number) {
  std::string log = read_file(path);
  const std::string from = match_line(number, code_of_index<Own>(number % 3),
                                      code_of_index<Opponent>(number % 11), number % 4 != 0);
  const std::string to = match_line(number, code_of_index<Own>(number % 3),
                                    code_of_index<Opponent>(number % 11), number % 4 == 0);
  const std::size_t at = log.find(from);
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(from.size(), to.size());
  log.replace(at, from.size(), to);
  return log;
}

struct Change {
  std::string what;
  std::function<void(const std::filesystem::path&)> make;
  LogChange expected;
  bool ends_open = false;  ///< the log's last line has no line end afterwards
};

const std::vector<Change> CHANGES = {
    {"a record", [](auto& p) { append(p, match_line(6, Own{'a'}, Opponent{'b'}, true)); },
     LogChange::appended},
    {"a record in two writes, the first without the line end",
     [](auto& p) { append(p, match_line(7, Own{'c'}, Opponent{'d'}, false).substr(0, 20)); },
     LogChange::appended, true},
    {"the rest of it",
     [](auto& p) { append(p, match_line(7, Own{'c'}, Opponent{'d'}, false).substr(20)); },
     LogChange::appended},
    {"saved in place, the same size, match 2 turned",
     [](auto& p) { save_in_place(p, turned(p, 2)); }, LogChange::rewritten},
    {"a record", [](auto& p) { append(p, match_line(8, Own{'b'}, Opponent{'c'}, true)); },
     LogChange::appended},
    {"saved in place with match 3 turned, and a record, in one look",
     [](auto& p) {
       save_in_place(p, turned(p, 3) + match_line(9, Own{'a'}, Opponent{'a'}, false));
     },
     LogChange::rewritten},
    {"saved in place shorter: match 1 taken out",
     [](auto& p) {
       save_in_place(p, read_file(p).substr(match_line(1, Own{'b'}, Opponent{'b'}, true).size()));
     },
     LogChange::shrunk},
    {"saved in place longer: a note added to a line in the middle",
     [](auto& p) {
       std::string log = read_file(p);
       log.insert(log.find("\r\n"), " memo");
       save_in_place(p, log);
     },
     LogChange::rewritten},
    {"truncated and written again, a match turned", [](auto& p) { write_file(p, turned(p, 4)); },
     LogChange::rewritten},
    {"a new file renamed over it",
     [](auto& p) {
       write_file(p.string() + ".new", varied_lines(1, 4));
       std::filesystem::rename(p.string() + ".new", p);
     },
     LogChange::replaced},
    {"only its times moved",
     [](auto& p) {
       std::filesystem::last_write_time(
           p, std::filesystem::last_write_time(p) + std::chrono::seconds(5));
     },
     LogChange::none},
    {"undo cuts the last line", [](auto& p) { save_in_place(p, varied_lines(1, 3)); },
     LogChange::shrunk},
    {"removed", [](auto& p) { std::filesystem::remove(p); }, LogChange::replaced},
    {"made again by a record",
     [](auto& p) { write_file(p, match_line(1, Own{'a'}, Opponent{'a'}, true)); },
     LogChange::replaced},
    {"a 0x1A in the middle of a line", [](auto& p) { append(p, "    2戦目 \x1a vs 咲夜 勝\r\n"); },
     LogChange::appended, true},
    {"records behind it, which no reading takes", [](auto& p) { append(p, varied_lines(3, 5)); },
     LogChange::none, true},
    {"the 0x1A taken out by an editor",
     [](auto& p) {
       std::string log = read_file(p);
       log[log.find('\x1a')] = 'x';
       save_in_place(p, log);
     },
     LogChange::rewritten},
};

TEST_F(FollowModeTest, HandsWhatAWholeReadingGivesAfterEveryChange) {
  scratch_.write_log(varied_lines(1, 5));
  ASSERT_EQ(start().change, LogChange::replaced);
  expect_the_log(false, "at the start");
  EXPECT_EQ(look().change, LogChange::none);
  for (const Change& change : CHANGES) {
    change.make(path());
    const int restarts = handed_.restarts;
    const FollowResult result = look();
    ASSERT_TRUE(result.status) << change.what;
    EXPECT_EQ(result.change, change.expected) << change.what;
    const bool whole = change.expected != LogChange::appended && change.expected != LogChange::none;
    EXPECT_EQ(handed_.restarts - restarts, whole ? 1 : 0) << change.what;
    expect_the_log(change.ends_open, change.what);
    EXPECT_EQ(look().change, LogChange::none) << change.what << ", looked at again";
  }
}

TEST_F(FollowModeTest, AnEditThatSetsTheModificationTimeBackIsSeen) {
  scratch_.write_log(varied_lines(1, 5));
  ASSERT_TRUE(start({.doubt_window = {}}).status);
  const auto modified = std::filesystem::last_write_time(path());
  save_in_place(path(), turned(path(), 2));
  std::filesystem::last_write_time(path(), modified);
  EXPECT_EQ(look().change, LogChange::rewritten);
  expect_the_log(false, "the time set back");
}

// Written through a shared mapping, a second write to a page already written leaves the size
// and both times as they were: only the bytes tell. So does a second write within one tick of a
// coarse file system clock.
class UnseenWrite : public FollowModeTest {
 protected:
  void SetUp() override {
    scratch_.write_log(varied_lines(1, 5));
    fd_ = open(path().c_str(), O_RDWR);
    ASSERT_GE(fd_, 0);
    mapped_ = static_cast<char*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0));
    ASSERT_NE(mapped_, MAP_FAILED);
    mapped_[0] = '\t';  // the first write: the times move on
  }
  void TearDown() override {
    munmap(mapped_, 4096);
    close(fd_);
  }
  // The second: the outcome of match `number` turned.
  void turn_unseen(std::int64_t number = 2) {
    struct stat before;
    fstat(fd_, &before);
    const std::string log = turned(path(), number);
    std::memcpy(mapped_, log.data(), log.size());
    struct stat after;
    fstat(fd_, &after);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "the times moved: nothing to show";
    ASSERT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
  }
  int fd_ = -1;
  char* mapped_ = nullptr;
};

TEST_F(UnseenWrite, IsFoundByTheBytesWhileInDoubt) {
  ASSERT_TRUE(start({.doubt_window = std::chrono::hours(1)}).status);
  expect_the_log(false, "at the start");
  turn_unseen();
  EXPECT_EQ(look().change, LogChange::rewritten);
  expect_the_log(false, "the unseen write");
}

TEST_F(UnseenWrite, IsFoundByTheFirstLookAStepAfterTheChange) {
  ASSERT_TRUE(start({.doubt_window = std::chrono::nanoseconds(1)}).status);
  turn_unseen();
  EXPECT_EQ(look().change, LogChange::rewritten);
  expect_the_log(false, "the unseen write");
  EXPECT_EQ(look().change, LogChange::none);  // the last to compare after that change
  turn_unseen(3);
  EXPECT_EQ(look().change, LogChange::none);
}

TEST_F(UnseenWrite, GoesUnseenOnceTheDoubtIsOverAndAnIdleLookReadsNothing) {
  ASSERT_TRUE(start({.doubt_window = {}}).status);
  const std::int64_t read_at_start = bytes_read();
  EXPECT_EQ(look().change, LogChange::none);
  EXPECT_EQ(bytes_read(), read_at_start);
  turn_unseen();
  EXPECT_EQ(look().change, LogChange::none);
  EXPECT_EQ(bytes_read(), read_at_start);
  // The next change that shows is read whole, the unseen write with it.
  append(path(), match_line(6, Own{'a'}, Opponent{'b'}, true));
  EXPECT_EQ(look().change, LogChange::rewritten);
  expect_the_log(false, "the write after");
}

TEST_F(FollowModeTest, ALogSavedInUtf16IsRefusedAndTheLinesHandedStand) {
  scratch_.write_log(varied_lines(1, 5));
  ASSERT_TRUE(start().status);
  write_file(path(), std::string("\xff\xfe", 2) + std::string("1\0a\0\r\0\n\0", 8));
  for (int looks = 0; looks < 2; ++looks) {
    const FollowResult result = look();
    EXPECT_EQ(result.status.failure, LogFailure::refused);
    EXPECT_TRUE(result.in_utf16);
    EXPECT_EQ(result.change, LogChange::none);
  }
  EXPECT_EQ(handed_.lines.size(), 5u);
  scratch_.write_log(varied_lines(1, 6));
  const FollowResult saved_again = look();
  EXPECT_TRUE(saved_again.status);
  EXPECT_FALSE(saved_again.in_utf16);
  EXPECT_EQ(saved_again.change, LogChange::rewritten);
  expect_the_log(false, "saved again in Shift_JIS");
}

TEST_F(FollowModeTest, AtTheStartALogInUtf16IsRefused) {
  write_file(path(), std::string("\xff\xfe", 2) + std::string("1\0\r\0\n\0", 6));
  const FollowResult result = start();
  EXPECT_EQ(result.status.failure, LogFailure::refused);
  EXPECT_TRUE(result.in_utf16);
  scratch_.write_log(varied_lines(1, 2));
  EXPECT_NE(look().change, LogChange::none);
  expect_the_log(false, "saved again");
}

TEST_F(FollowModeTest, APathThatCannotBeOpenedSaysWhy) {
  scratch_.write_log(varied_lines(1, 5));
  ASSERT_TRUE(start().status);
  std::filesystem::remove(path());
  std::filesystem::create_symlink(path().filename(), path());  // a link to itself
  const FollowResult result = look();
  EXPECT_EQ(result.status.failure, LogFailure::open);
  EXPECT_EQ(result.status.system_error, ELOOP);
  EXPECT_EQ(handed_.lines.size(), 5u);
  std::filesystem::remove(path());
  scratch_.write_log(varied_lines(1, 7));
  EXPECT_TRUE(look().status);
  expect_the_log(false, "a log there again");
}

}  // namespace
