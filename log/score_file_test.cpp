#include "log/score_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <numeric>
#include <vector>

#include "log/log_encoding.h"
#include "log/shift_jis.h"
#include "tests/shift_jis.h"
#include "tests/log_folder.h"

// Every fsync of a folder by this process, counted on the way to the real call.
int folder_syncs = 0;

// The syncs of one watched file, whichever descriptor they come through: the file's size at
// each, so a test sees what was on disk once the sync returned, and a sync that fails as a
// failing disk's would, without reaching the disk.
struct WatchedSyncs {
  dev_t device = 0;
  ino_t inode = 0;
  bool watching = false;
  int failing = 0;  ///< the error each sync fails with; 0: none fails
  std::vector<off_t> sizes;
};
WatchedSyncs watched;
// The cuts and writes into a regular file that fail, with this error; 0: none fails.
int failing_truncate = 0;
int failing_write = 0;

extern "C" int fsync(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) ++folder_syncs;
    if (watched.watching && st.st_dev == watched.device && st.st_ino == watched.inode) {
      watched.sizes.push_back(st.st_size);
      if (watched.failing != 0) {
        errno = watched.failing;
        return -1;
      }
    }
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}
extern "C" int ftruncate(int fd, off_t size) {
  if (failing_truncate != 0) {
    errno = failing_truncate;
    return -1;
  }
  return static_cast<int>(syscall(SYS_ftruncate, fd, size));
}
// Only into a regular file: the test's own output goes on.
extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
  struct stat st;
  if (failing_write != 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    errno = failing_write;
    return -1;
  }
  return syscall(SYS_write, fd, bytes, size);
}

// When positive, the read this many reads from now fails as a failing disk's would: lets a test
// fail each read a recording makes in turn, wherever in the file it lies.
int reads_before_failure = 0;
extern "C" ssize_t pread(int fd, void* into, size_t size, off_t offset) {
  if (reads_before_failure > 0 && --reads_before_failure == 0) {
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(syscall(SYS_pread64, fd, into, size, offset));
}

namespace {

using ScoreFileTest = LogFolder;

const std::string A_BEATS_B_1 =
    "\x20\x20\x20\x20\x31\x90\xed\x96\xda\x20\x20\x20\x20\x20\x20\x20\x97\xec\x96\xb2\x20\x76\x73"
    "\x20\x96\x82\x97\x9d\x8d\xb9\x20\x20\x20\x20\x20\x20\x8f\x9f\n";

TEST(ScoreLine, HasTheFixedLayout) {
  EXPECT_EQ(format_score_line(1, 'a', 'b', '1'), A_BEATS_B_1);
  EXPECT_EQ(format_score_line(1, 'a', 'b', '1').size(), 39u);
  // パチュリー fills the own field and leaves one pad byte in the opponent's.
  EXPECT_EQ(format_score_line(12, 'e', 'e', '2'),
            "   12\x90\xed\x96\xda \x83\x70\x83\x60\x83\x85\x83\x8a\x81\x5b vs "
            "\x83\x70\x83\x60\x83\x85\x83\x8a\x81\x5b  \x95\x89\n");
  EXPECT_EQ(format_score_line(99999, 'k', 'i', '1'),
            "99999\x90\xed\x96\xda       \x94\xfc\x97\xe9 vs \x8e\x87          \x8f\x9f\n");
}

// How a line read back in text mode is stored.
std::string on_disk(std::string line) {
  line.pop_back();
  line += "\r\n";
  return line;
}

TEST(ScoreLine, WidensWithTheNumber) {
  std::string widened = "100000";
  widened += A_BEATS_B_1.substr(5);
  EXPECT_EQ(format_score_line(100000, 'a', 'b', '1'), widened);
  EXPECT_EQ(format_score_line(100000, 'a', 'b', '1').size(), 40u);
  EXPECT_EQ(format_score_line(12345678, 'a', 'b', '1').size(), 42u);
}

struct CountCase {
  std::string log;
  std::int64_t expected;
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

TEST_F(ScoreFileTest, CountsAcrossBlocksAndStopsAtA1AFarIn) {
  std::string log;
  for (int i = 0; i < 20000; ++i) log += on_disk(A_BEATS_B_1);
  open_log(log + "\x1a" + log);
  EXPECT_EQ(count_lines(file_), 20000);
}

// Counted in parts on several threads, the log gives the same figures as on one, with a 0x1A in
// any part, and the block counts add up to the count.
TEST_F(ScoreFileTest, CountsInPartsAsOnOneThread) {
  std::string log;
  for (int i = 0; i < 40000; ++i) log += on_disk(A_BEATS_B_1);  // 25 blocks
  std::vector<std::string> logs = {log, log + "open"};
  for (const std::size_t at : {std::size_t{5}, log.size() / 3, std::size_t{READ_BLOCK_SIZE} * 12,
                               std::size_t{READ_BLOCK_SIZE} * 12 - 1, log.size() - 1}) {
    std::string stopped = log;
    stopped[at] = '\x1a';
    logs.push_back(stopped);
  }
  for (const std::string& raw : logs) {
    open_log(raw);
    file_.handle.failing_reads_from = INT64_MAX;
    const std::optional<LogScan> one = scan_log(file_, true, 0);
    ASSERT_TRUE(one);
    const std::int64_t plain_count = std::count(
        raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(readable_length(raw)), '\n');
    EXPECT_EQ(one->line_ends, plain_count);
    EXPECT_EQ(one->hidden_rest, readable_length(raw) < raw.size());
    EXPECT_EQ(
        std::accumulate(one->block_line_ends.begin(), one->block_line_ends.end(), std::int64_t{0}),
        plain_count);
    for (const std::int64_t part_bytes : {std::int64_t{1}, std::int64_t{READ_BLOCK_SIZE} * 5}) {
      const std::optional<LogScan> parts = scan_log(file_, true, part_bytes);
      ASSERT_TRUE(parts);
      EXPECT_EQ(parts->line_ends, one->line_ends);
      EXPECT_EQ(parts->hidden_rest, one->hidden_rest);
      EXPECT_EQ(parts->block_line_ends, one->block_line_ends);
    }
    file_.handle.failing_reads_from = std::int64_t{READ_BLOCK_SIZE} * 20;
    EXPECT_EQ(scan_log(file_, false, 1).has_value(), readable_length(raw) < READ_BLOCK_SIZE * 20);
  }
}

// The new name is on disk only once its folder is.
TEST_F(ScoreFileTest, OpenCreatesAnEmptyLogAndSyncsItsFolder) {
  const int before = folder_syncs;
  open_log();
  EXPECT_TRUE(std::filesystem::exists(SCORE_FILE_NAME));
  EXPECT_EQ(count_lines(file_), 0);
  EXPECT_EQ(folder_syncs, before + 1);
  close_score_file(file_);
  open_log();
  EXPECT_EQ(folder_syncs, before + 1);  // an existing log is no new name
}

TEST_F(ScoreFileTest, RecordAppendsNumberedCrLfLines) {
  open_log();
  const RecordedMatch first = record_match(file_, 'a', 'b', '1');
  const RecordedMatch second = record_match(file_, 'c', 'd', '2');
  EXPECT_TRUE(first.stored);
  EXPECT_TRUE(second.stored);
  EXPECT_EQ(first.line, A_BEATS_B_1);
  EXPECT_EQ(second.line, format_score_line(2, 'c', 'd', '2'));
  EXPECT_EQ(read_log(), on_disk(first.line) + on_disk(second.line));
  EXPECT_EQ(count_lines(file_), 2);
}

struct OpenLastLineCase {
  const char* name;
  std::string log;
  std::int64_t number;  ///< the new match's
  std::string closed;   ///< the log as it is before the new match's line
  friend void PrintTo(const OpenLastLineCase& c, std::ostream* os) { *os << c.name; }
};

class RecordAfterTheLastLine : public LogFolder,
                               public testing::WithParamInterface<OpenLastLineCase> {};

// An editor may save the log without a final line end, however short the log; gluing the next
// match onto that line would merge two matches into one. Behind a 0x1A the closed line is not
// read back, so it adds nothing to the count, and should the 0x1A go, the hidden line and the
// new match stay two lines.
TEST_P(RecordAfterTheLastLine, ClosesAnOpenOneFirst) {
  open_log(GetParam().log);
  const RecordedMatch match = record_match(file_, 'a', 'b', '1');
  EXPECT_TRUE(match.stored);
  EXPECT_EQ(match.line, format_score_line(GetParam().number, 'a', 'b', '1'));
  EXPECT_EQ(read_log(), GetParam().closed + on_disk(match.line));
}

INSTANTIATE_TEST_SUITE_P(
    Logs, RecordAfterTheLastLine,
    testing::Values(OpenLastLineCase{"HandEdited", "hand edited", 2, "hand edited\r\n"},
                    OpenLastLineCase{"OneByte", "x", 2, "x\r\n"},
                    OpenLastLineCase{"LoneCr", "\r", 2, "\r\r\n"},
                    OpenLastLineCase{"EndingInACr", "x\r", 2, "x\r\r\n"},
                    OpenLastLineCase{"Lone1A", "\x1a", 1, "\x1a\r\n"},
                    OpenLastLineCase{"Behind1A", "a\r\n\x1ahidden", 2, "a\r\n\x1ahidden\r\n"},
                    // Closed already: a lone line end is one line, and nothing is added to it.
                    OpenLastLineCase{"LoneLineEnd", "\n", 2, "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A log an editor saved as UTF-8 stays UTF-8: each new line takes the encoding of the last line
// that names a character.
TEST_F(ScoreFileTest, RecordKeepsTheEncodingOfTheLastNamingLine) {
  const std::string utf8_log = utf8_from_shift_jis(on_disk(A_BEATS_B_1)) + "note\r\n";
  open_log(utf8_log);
  const RecordedMatch match = record_match(file_, 'e', 'i', '2');
  EXPECT_EQ(match.line, format_score_line(3, 'e', 'i', '2'));  // the console still gets Shift_JIS
  EXPECT_EQ(read_log(), utf8_log + utf8_from_shift_jis(on_disk(match.line)));

  // Converted back by hand after that: the last naming line decides again.
  const std::string mixed = read_log() + on_disk(format_score_line(4, 'a', 'a', '1'));
  open_log(mixed);
  EXPECT_EQ(record_match(file_, 'a', 'a', '1').stored, true);
  EXPECT_EQ(read_log(), mixed + on_disk(format_score_line(5, 'a', 'a', '1')));
}

const std::string UTF8_FIRST = utf8_from_shift_jis(on_disk(A_BEATS_B_1));

struct NewLineCase {
  const char* name;
  std::string log;
  Encoding expected;
  std::int64_t number;
  friend void PrintTo(const NewLineCase& c, std::ostream* os) { *os << c.name; }
};

class NewLine : public LogFolder, public testing::WithParamInterface<NewLineCase> {};

// The next match goes in the encoding of the last line that names a character, as that line's
// own reading finds the name, or in UTF-8 behind a UTF-8 byte order mark.
TEST_P(NewLine, GoesInTheEncodingTheLogIsIn) {
  const NewLineCase& c = GetParam();
  open_log(c.log);
  const RecordedMatch match = record_match(file_, 'e', 'i', '2');
  ASSERT_TRUE(match.stored);
  EXPECT_EQ(match.line, format_score_line(c.number, 'e', 'i', '2'));
  const std::string line = c.expected == Encoding::utf8 ? utf8_from_shift_jis(match.line) : match.line;
  EXPECT_EQ(read_log(), c.log + on_disk(line));
}

// A line of `bytes` ending in CR LF, with `utf8` placed so that it starts `at` bytes in.
std::string long_line(std::size_t at, std::string_view text, std::size_t bytes) {
  std::string line(at, 'x');
  line += text;
  line.append(bytes - line.size(), 'x');
  return line + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Logs, NewLine,
    testing::Values(
        NewLineCase{"NoLineNamesAnyone", "note\r\n", Encoding::shift_jis, 2},
        NewLineCase{"Utf8", UTF8_FIRST, Encoding::utf8, 2},
        // 率 holds the Shift_JIS bytes of 紫, 菟 and 叟 those of 勝, 蕉 those of 負.
        NewLineCase{"Utf8ThenANoteHoldingShiftJisBytes", UTF8_FIRST + as_chars(u8"勝率アップ\r\n"),
                    Encoding::utf8, 3},
        NewLineCase{"Utf8ThenNotesOfEachOverlap",
                    UTF8_FIRST + as_chars(u8"率\r\n菟\r\n叟\r\n蕉\r\n莇\r\n畉\r\n"), Encoding::utf8,
                    8},
        NewLineCase{"ShiftJisThenAUtf8Note", on_disk(A_BEATS_B_1) + as_chars(u8"勝率アップ\r\n"),
                    Encoding::shift_jis, 3},
        NewLineCase{"ShiftJisThenAUtf8MatchByHand",
                    on_disk(A_BEATS_B_1) + as_chars(u8"4戦目 霊夢 vs ゲスト 勝 勝率\r\n"),
                    Encoding::utf8, 3},
        // Lines longer than a block, which the search meets cut by a block boundary.
        NewLineCase{"Utf8ThenALongNote",
                    UTF8_FIRST + long_line(0, as_chars(u8"率率率率率率率率率率"), 3 * READ_BLOCK_SIZE),
                    Encoding::utf8, 3},
        NewLineCase{"ShiftJisThenALongUtf8LineNamingSomeone",
                    on_disk(A_BEATS_B_1) + long_line(READ_BLOCK_SIZE - 1, ROSTER[4].utf8,
                                                      2 * READ_BLOCK_SIZE + 7),
                    Encoding::utf8, 3},
        NewLineCase{"ByteOrderMarkAlone", std::string(UTF8_BOM), Encoding::utf8, 1},
        NewLineCase{"ByteOrderMarkThenUtf8", std::string(UTF8_BOM) + UTF8_FIRST, Encoding::utf8, 2},
        // Every editor reads such a file as UTF-8: lines in Shift_JIS there are already lost to it.
        NewLineCase{"ByteOrderMarkThenShiftJis", std::string(UTF8_BOM) + "\r\n" + on_disk(A_BEATS_B_1),
                    Encoding::utf8, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Each read a recording makes, failed in turn: the match is stored as it should be, or not at
// all with the log as it was; never in an encoding guessed for want of a read.
TEST_F(ScoreFileTest, AFailedReadAnywhereInARecordingNeverStoresAGuess) {
  const std::string log = UTF8_FIRST + as_chars(u8"勝率アップ\r\n") +
                          long_line(10, as_chars(u8"率"), READ_BLOCK_SIZE + 10);
  const std::string recorded =
      log + utf8_from_shift_jis(on_disk(format_score_line(4, 'a', 'b', '1')));
  int refused = 0;
  for (int read = 1;; ++read) {
    open_log(log);
    reads_before_failure = read;
    const RecordedMatch match = record_match(file_, 'a', 'b', '1');
    const bool reached = reads_before_failure == 0;
    reads_before_failure = 0;
    EXPECT_TRUE(read_log() == (match.stored ? recorded : log)) << "read " << read;
    if (!reached) {
      EXPECT_TRUE(match.stored);
      break;
    }
    refused += !match.stored;
  }
  // The count, the last byte, the mark, and the search back over the note and the long line.
  EXPECT_GE(refused, 5);
}

// A log saved as UTF-16 would read as next to nothing and take lines in a second encoding.
TEST_F(ScoreFileTest, RefusesALogInUtf16) {
  const std::string notes = "\r\0\n\0";
  for (const std::string& log : {"\xff\xfe" + notes, "\xfe\xff" + notes, std::string("\xff\xfe")}) {
    write_file(SCORE_FILE_NAME, log);
    for (const bool create : {true, false}) {
      ScoreFile file;
      EXPECT_FALSE(open_score_file(file, SCORE_FILE_NAME, create));
      EXPECT_TRUE(file.in_utf16);
      EXPECT_FALSE(file.present);
    }
    EXPECT_EQ(read_log(), log);
  }
  // Saved over in place while open: the next match is refused, not even numbered.
  open_log(on_disk(A_BEATS_B_1));
  const std::string utf16 = *iconv_convert(utf8_from_shift_jis(on_disk(A_BEATS_B_1)), "UTF-16", "UTF-8");
  ASSERT_TRUE(utf16.starts_with("\xff\xfe") || utf16.starts_with("\xfe\xff"));
  {
    std::FILE* in_place = std::fopen(SCORE_FILE_NAME, "r+b");
    ASSERT_TRUE(in_place);
    std::fwrite(utf16.data(), 1, utf16.size(), in_place);
    std::fclose(in_place);
  }
  const RecordedMatch match = record_match(file_, 'a', 'b', '1');
  EXPECT_FALSE(match.stored);
  EXPECT_EQ(match.line, "");
  EXPECT_TRUE(file_.in_utf16);
  EXPECT_EQ(read_log(), utf16);
}

// The search for the last naming line reads back from the end a block at a time: a name cut by
// the edge of the last block is still found whole, and not passed over for an earlier line in
// the other encoding. パチュリー is the longest name in both.
TEST_F(ScoreFileTest, RecordFindsTheLastNamingLineAcrossABlockEdge) {
  for (const Encoding last_naming : {Encoding::utf8, Encoding::shift_jis}) {
    const bool utf8 = last_naming == Encoding::utf8;
    const std::string_view name = utf8 ? ROSTER[4].utf8 : ROSTER[4].shift_jis;
    const std::string earlier =
        utf8 ? on_disk(A_BEATS_B_1) : utf8_from_shift_jis(on_disk(A_BEATS_B_1));
    for (const std::size_t before_edge : {std::size_t{1}, name.size() / 2, name.size() - 1}) {
      SCOPED_TRACE(testing::Message() << (utf8 ? "UTF-8" : "Shift_JIS") << ", " << before_edge
                                      << " bytes of the name before the edge");
      // The edge lies READ_BLOCK_SIZE bytes before the end; a line that names no one fills the
      // rest.
      const std::size_t after_name = READ_BLOCK_SIZE + before_edge - name.size();
      const std::string log = earlier + "x " + std::string(name) + "\r\n" +
                              std::string(after_name - 4, '.') + "\r\n";
      ASSERT_EQ(log.substr(log.size() - READ_BLOCK_SIZE - before_edge, name.size()), name);
      open_log(log);
      const RecordedMatch match = record_match(file_, 'c', 'd', '2');
      ASSERT_TRUE(match.stored);
      EXPECT_EQ(match.line, format_score_line(4, 'c', 'd', '2'));
      const std::string line = on_disk(match.line);
      EXPECT_EQ(read_log(), log + (utf8 ? utf8_from_shift_jis(line) : line));
    }
  }
}

// A read error while numbering must not number the match after too few lines.
TEST_F(ScoreFileTest, ReadErrorRecordsNothing) {
  std::string log;
  for (int i = 0; i < 5000; ++i) log += on_disk(A_BEATS_B_1);
  open_log(log);
  file_.handle.failing_reads_from = READ_BLOCK_SIZE;
  EXPECT_EQ(count_lines(file_), std::nullopt);
  const RecordedMatch match = record_match(file_, 'a', 'b', '1');
  EXPECT_FALSE(match.stored);
  EXPECT_EQ(match.line, "");
  EXPECT_EQ(read_log(), log);
}

TEST_F(ScoreFileTest, ReadOnlyLogCanBeReadButTakesNoMatch) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes to read-only files";
  write_file(SCORE_FILE_NAME, on_disk(A_BEATS_B_1));
  std::filesystem::permissions(SCORE_FILE_NAME, std::filesystem::perms::owner_read);
  open_log();
  EXPECT_FALSE(file_.writable);
  EXPECT_EQ(count_lines(file_), 1);
  EXPECT_FALSE(record_match(file_, 'c', 'd', '2').stored);
  EXPECT_EQ(read_log(), on_disk(A_BEATS_B_1));
}

// Only a regular file is a log: a device would be read forever, a folder cannot be.
TEST_F(ScoreFileTest, RefusesAnythingButARegularFile) {
  std::filesystem::create_directory("folder");
  std::filesystem::create_symlink("/dev/zero", "zero");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  for (const char* path : {"folder", "zero", "pipe"}) {
    ScoreFile file;
    EXPECT_FALSE(open_score_file(file, path)) << path;
    EXPECT_FALSE(open_score_file(file, path, false)) << path;
  }
}

TEST_F(ScoreFileTest, ReadingOnlyNeverCreatesTheLog) {
  ASSERT_TRUE(open_score_file(file_, SCORE_FILE_NAME, false));
  EXPECT_EQ(count_lines(file_), 0);
  EXPECT_FALSE(std::filesystem::exists(SCORE_FILE_NAME));
}

// An editor that saves by writing a new file and renaming it over the log, or a player who
// deletes it: the next match goes to the file now at the path.
TEST_F(ScoreFileTest, RecordingFollowsTheFileAtThePath) {
  open_log(on_disk(A_BEATS_B_1));
  write_file("new.txt", on_disk(A_BEATS_B_1) + on_disk(A_BEATS_B_1));
  std::filesystem::rename("new.txt", SCORE_FILE_NAME);
  EXPECT_EQ(record_match(file_, 'c', 'd', '2').line, format_score_line(3, 'c', 'd', '2'));
  EXPECT_EQ(read_log(), on_disk(A_BEATS_B_1) + on_disk(A_BEATS_B_1) +
                            on_disk(format_score_line(3, 'c', 'd', '2')));

  std::filesystem::remove(SCORE_FILE_NAME);
  EXPECT_TRUE(record_match(file_, 'e', 'f', '1').stored);
  EXPECT_EQ(read_log(), on_disk(format_score_line(1, 'e', 'f', '1')));
}

}  // namespace

namespace {

struct LastLineCase {
  const char* name;
  std::string log;
  LastLine expected;
  friend void PrintTo(const LastLineCase& c, std::ostream* os) { *os << c.name; }
};

class LastMatchTest : public LogFolder, public testing::WithParamInterface<LastLineCase> {};

// Only a line record_match could have written is offered for removal.
TEST_P(LastMatchTest, OffersOnlyALineInMatchupsShape) {
  open_log(GetParam().log);
  LastMatch last;
  EXPECT_EQ(last_match(file_, last), GetParam().expected);
}

const std::string LINE_2 = on_disk(format_score_line(2, 'c', 'd', '2'));
const std::string FIRST = on_disk(A_BEATS_B_1);

INSTANTIATE_TEST_SUITE_P(
    Cases, LastMatchTest,
    testing::Values(
        LastLineCase{"Empty", "", LastLine::empty}, LastLineCase{"OneLine", FIRST, LastLine::match},
        LastLineCase{"AfterAHandEditedLine", "note\r\n" + LINE_2, LastLine::match},
        LastLineCase{"NoLineEnd", FIRST.substr(0, FIRST.size() - 2), LastLine::not_a_match},
        LastLineCase{"LfOnly", FIRST + A_BEATS_B_1, LastLine::not_a_match},
        LastLineCase{"ExtraSpace", FIRST + " " + LINE_2, LastLine::not_a_match},
        LastLineCase{"OutcomeEditedToAWord", FIRST + LINE_2.substr(0, LINE_2.size() - 4) + "ok\r\n",
                     LastLine::not_a_match},
        LastLineCase{"HandWritten", FIRST + "note\r\n", LastLine::not_a_match},
        LastLineCase{"BlankLastLine", FIRST + "\r\n", LastLine::not_a_match},
        LastLineCase{"LongLineEndingLikeOne", std::string(200, 'x') + LINE_2.substr(3),
                     LastLine::not_a_match},
        // A log an editor converted to UTF-8 goes on in UTF-8, and its last match may go again.
        LastLineCase{"InALogSavedAsUtf8", utf8_from_shift_jis(FIRST + LINE_2), LastLine::match},
        LastLineCase{"Utf8EditedByHand", utf8_from_shift_jis(FIRST + "  2" + LINE_2.substr(5)),
                     LastLine::not_a_match},
        LastLineCase{"FirstLineBehindAByteOrderMark",
                     std::string(UTF8_BOM) + utf8_from_shift_jis(FIRST), LastLine::match},
        LastLineCase{"ByteOrderMarkAlone", std::string(UTF8_BOM), LastLine::not_a_match},
        LastLineCase{"HiddenBy1A", FIRST + "\x1a" + LINE_2, LastLine::hidden},
        LastLineCase{"TrailingEof1A", FIRST + "\x1a", LastLine::hidden}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_F(ScoreFileTest, LastMatchGivesTheLineAndRemovalCutsExactlyIt) {
  open_log("note\r\n" + FIRST + LINE_2);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), LastLine::match);
  EXPECT_EQ(last.line, format_score_line(2, 'c', 'd', '2'));
  EXPECT_EQ(last.stored, LINE_2);
  EXPECT_EQ(remove_last_match(file_, last), Removal::removed);
  EXPECT_EQ(read_log(), "note\r\n" + FIRST);
}

// The mark stays: the log goes on in UTF-8.
TEST_F(ScoreFileTest, RemovingTheFirstLineKeepsTheByteOrderMark) {
  open_log(std::string(UTF8_BOM) + utf8_from_shift_jis(FIRST));
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), LastLine::match);
  EXPECT_EQ(last.line, A_BEATS_B_1);
  EXPECT_EQ(remove_last_match(file_, last), Removal::removed);
  EXPECT_EQ(read_log(), UTF8_BOM);
}

// A match recorded between the look and the removal is never removed in place of the one shown.
TEST_F(ScoreFileTest, RemovalRefusesWhenTheLogChangedSinceTheLook) {
  open_log(FIRST);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), LastLine::match);
  ScoreFile other;
  ASSERT_TRUE(open_score_file(other));
  ASSERT_TRUE(record_match(other, 'a', 'b', '1').stored);
  close_score_file(other);
  EXPECT_EQ(remove_last_match(file_, last), Removal::changed);
  EXPECT_EQ(read_log(), FIRST + on_disk(format_score_line(2, 'a', 'b', '1')));
}

// Same size, other bytes: an editor replaced the last line with another of the same length.
TEST_F(ScoreFileTest, RemovalRefusesWhenTheLastLineWasReplaced) {
  open_log(FIRST + LINE_2);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), LastLine::match);
  const std::string replaced = FIRST + on_disk(format_score_line(2, 'c', 'e', '2'));
  write_file(SCORE_FILE_NAME, replaced);
  EXPECT_EQ(remove_last_match(file_, last), Removal::changed);
  EXPECT_EQ(read_log(), replaced);
}

TEST_F(ScoreFileTest, LastMatchReportsAReadError) {
  open_log(FIRST + LINE_2);
  file_.handle.failing_reads_from = 0;
  LastMatch last;
  EXPECT_EQ(last_match(file_, last), LastLine::unreadable);
}

namespace {

// Watches the syncs of score.txt from the moment the test asks.
class SyncedLog : public LogFolder {
 protected:
  void watch(int failing = 0) {
    struct stat st;
    ASSERT_EQ(stat(SCORE_FILE_NAME, &st), 0);
    watched = {st.st_dev, st.st_ino, true, failing, {}};
  }
  void TearDown() override {
    watched = {};
    LogFolder::TearDown();
  }
};

// The echo of a match tells the player it is kept: record_match returns only once the log has
// been synced with the new line in it.
TEST_F(SyncedLog, RecordingSyncsTheLogWithTheNewLine) {
  open_log(FIRST);
  watch();
  ASSERT_TRUE(record_match(file_, 'c', 'd', '2').stored);
  ASSERT_FALSE(watched.sizes.empty()) << "the log was never synced";
  EXPECT_EQ(watched.sizes.back(), static_cast<off_t>((FIRST + LINE_2).size()));
}

TEST_F(SyncedLog, UndoSyncsTheLogOnceCut) {
  open_log(FIRST + LINE_2);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), LastLine::match);
  watch();
  ASSERT_EQ(remove_last_match(file_, last), Removal::removed);
  ASSERT_FALSE(watched.sizes.empty()) << "the log was never synced";
  EXPECT_EQ(watched.sizes.back(), static_cast<off_t>(FIRST.size()));
}

// Written but not synced is not stored: the player is told so, and the log keeps what it had.
TEST_F(SyncedLog, FailingSyncIsAMatchNotStoredNorRemoved) {
  open_log(FIRST);
  watch(EIO);
  const RecordedMatch match = record_match(file_, 'c', 'd', '2');
  EXPECT_FALSE(match.stored);
  EXPECT_EQ(match.line, format_score_line(2, 'c', 'd', '2'));
  EXPECT_EQ(read_log(), FIRST);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), LastLine::match);
  EXPECT_EQ(remove_last_match(file_, last), Removal::not_durable);
  EXPECT_EQ(read_log(), FIRST);
}

struct FailingDisk {
  const char* name;
  int sync = 0;
  int truncate = 0;
  int write = 0;
  Removal expected;
  bool line_kept;  ///< the log still ends with the line afterwards
  friend void PrintTo(const FailingDisk& c, std::ostream* os) { *os << c.name; }
};

class RemovalOnAFailingDisk : public SyncedLog, public testing::WithParamInterface<FailingDisk> {
 protected:
  void TearDown() override {
    failing_truncate = failing_write = 0;
    SyncedLog::TearDown();
  }
};

// Undo is all or nothing: a cut that cannot be made durable is put back, and a second try, once
// the disk works again, removes that same line and not the one before it.
TEST_P(RemovalOnAFailingDisk, LeavesTheLineOrRemovesItForGood) {
  const FailingDisk& c = GetParam();
  open_log(FIRST + LINE_2);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), LastLine::match);
  watch(c.sync);
  failing_truncate = c.truncate;
  failing_write = c.write;
  EXPECT_EQ(remove_last_match(file_, last), c.expected);
  watched = {};
  failing_truncate = failing_write = 0;
  EXPECT_EQ(read_log(), c.line_kept ? FIRST + LINE_2 : FIRST);
  if (!c.line_kept) return;
  ASSERT_EQ(last_match(file_, last), LastLine::match);
  EXPECT_EQ(last.stored, LINE_2);
  EXPECT_EQ(remove_last_match(file_, last), Removal::removed);
  EXPECT_EQ(read_log(), FIRST);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalOnAFailingDisk,
    testing::Values(
        FailingDisk{.name = "SyncFailsWithEio", .sync = EIO, .expected = Removal::not_durable,
                    .line_kept = true},
        FailingDisk{.name = "SyncFailsWithEnospc", .sync = ENOSPC,
                    .expected = Removal::not_durable, .line_kept = true},
        FailingDisk{.name = "CutFails", .truncate = EIO, .expected = Removal::not_cut,
                    .line_kept = true},
        // Neither durable nor put back: said so, since the line may yet come back after a crash.
        FailingDisk{.name = "SyncAndPuttingBackFail", .sync = EIO, .write = ENOSPC,
                    .expected = Removal::cut_not_durable, .line_kept = false}),
    [](const auto& info) { return std::string(info.param.name); });

// Deleted or replaced by a copy between the look and the removal: the line is cut from the file
// at the path, or the removal says there is none; a log is never made for it.
TEST_F(ScoreFileTest, RemovalActsOnTheFileAtThePath) {
  open_log(FIRST + LINE_2);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), LastLine::match);
  write_file("copy.txt", FIRST + LINE_2);
  std::filesystem::rename("copy.txt", SCORE_FILE_NAME);
  EXPECT_EQ(remove_last_match(file_, last), Removal::removed);
  EXPECT_EQ(read_log(), FIRST);

  ScoreFile reading;
  ASSERT_TRUE(open_score_file(reading, SCORE_FILE_NAME, false));
  ASSERT_EQ(last_match(reading, last), LastLine::match);
  std::filesystem::remove(SCORE_FILE_NAME);
  EXPECT_EQ(remove_last_match(reading, last), Removal::missing);
  EXPECT_FALSE(std::filesystem::exists(SCORE_FILE_NAME));
  close_score_file(reading);
}

}  // namespace
