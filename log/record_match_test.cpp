#include "log/record_match.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <filesystem>

#include "base/shift_jis.h"
#include "log/log_encoding.h"
#include "log/log_scan.h"
#include "log/score_line.h"
#include "tests/failing_calls.h"
#include "tests/log_folder.h"
#include "tests/shift_jis.h"
#include "tests/written_lines.h"

namespace {

using RecordTest = LogFolder;

TEST_F(RecordTest, RecordAppendsNumberedCrLfLines) {
  open_log();
  const RecordedMatch first = record_match(file_, Own{'a'}, Opponent{'b'}, Outcome::win);
  const RecordedMatch second = record_match(file_, Own{'c'}, Opponent{'d'}, Outcome::loss);
  EXPECT_TRUE(first.status.ok());
  EXPECT_TRUE(second.status.ok());
  EXPECT_EQ(first.line, A_BEATS_B_1);
  EXPECT_EQ(second.line, format_score_line(2, Own{'c'}, Opponent{'d'}, Outcome::loss));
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
  const RecordedMatch match = record_match(file_, Own{'a'}, Opponent{'b'}, Outcome::win);
  EXPECT_TRUE(match.status.ok());
  EXPECT_EQ(match.line,
            format_score_line(GetParam().number, Own{'a'}, Opponent{'b'}, Outcome::win));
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
TEST_F(RecordTest, RecordKeepsTheEncodingOfTheLastNamingLine) {
  const std::string utf8_log = utf8_from_shift_jis(on_disk(A_BEATS_B_1)) + "note\r\n";
  open_log(utf8_log);
  const RecordedMatch match = record_match(file_, Own{'e'}, Opponent{'i'}, Outcome::loss);
  EXPECT_EQ(match.line, format_score_line(3, Own{'e'}, Opponent{'i'},
                                          Outcome::loss));  // the console still gets Shift_JIS
  EXPECT_EQ(read_log(), utf8_log + utf8_from_shift_jis(on_disk(match.line)));

  // Converted back by hand after that: the last naming line decides again.
  const std::string mixed =
      read_log() + on_disk(format_score_line(4, Own{'a'}, Opponent{'a'}, Outcome::win));
  open_log(mixed);
  EXPECT_EQ(record_match(file_, Own{'a'}, Opponent{'a'}, Outcome::win).status.ok(), true);
  EXPECT_EQ(read_log(),
            mixed + on_disk(format_score_line(5, Own{'a'}, Opponent{'a'}, Outcome::win)));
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
  const RecordedMatch match = record_match(file_, Own{'e'}, Opponent{'i'}, Outcome::loss);
  ASSERT_TRUE(match.status.ok());
  EXPECT_EQ(match.line, format_score_line(c.number, Own{'e'}, Opponent{'i'}, Outcome::loss));
  const std::string line =
      c.expected == Encoding::utf8 ? utf8_from_shift_jis(match.line) : match.line;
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
        NewLineCase{
            "Utf8ThenALongNote",
            UTF8_FIRST + long_line(0, as_chars(u8"率率率率率率率率率率"), 3 * READ_BLOCK_SIZE),
            Encoding::utf8, 3},
        NewLineCase{"ShiftJisThenALongUtf8LineNamingSomeone",
                    on_disk(A_BEATS_B_1) +
                        long_line(READ_BLOCK_SIZE - 1, ROSTER[4].utf8, 2 * READ_BLOCK_SIZE + 7),
                    Encoding::utf8, 3},
        NewLineCase{"ByteOrderMarkAlone", std::string(UTF8_BOM), Encoding::utf8, 1},
        NewLineCase{"ByteOrderMarkThenUtf8", std::string(UTF8_BOM) + UTF8_FIRST, Encoding::utf8, 2},
        // Every editor reads such a file as UTF-8: lines in Shift_JIS there are already lost to it.
        NewLineCase{"ByteOrderMarkThenShiftJis",
                    std::string(UTF8_BOM) + "\r\n" + on_disk(A_BEATS_B_1), Encoding::utf8, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Each read a recording makes, failed in turn: the match is stored as it should be, or not at
// all with the log as it was; never in an encoding guessed for want of a read.
TEST_F(RecordTest, AFailedReadAnywhereInARecordingNeverStoresAGuess) {
  const std::string log = UTF8_FIRST + as_chars(u8"勝率アップ\r\n") +
                          long_line(10, as_chars(u8"率"), READ_BLOCK_SIZE + 10);
  const std::string recorded =
      log +
      utf8_from_shift_jis(on_disk(format_score_line(4, Own{'a'}, Opponent{'b'}, Outcome::win)));
  int refused = 0;
  for (int read = 1;; ++read) {
    open_log(log);
    reads_before_failure = read;
    const RecordedMatch match = record_match(file_, Own{'a'}, Opponent{'b'}, Outcome::win);
    const bool reached = reads_before_failure == 0;
    reads_before_failure = 0;
    EXPECT_TRUE(read_log() == (match.status.ok() ? recorded : log)) << "read " << read;
    if (!reached) {
      EXPECT_TRUE(match.status.ok());
      break;
    }
    refused += !match.status.ok();
  }
  // The count, the last byte, the mark, and the search back over the note and the long line.
  EXPECT_GE(refused, 5);
}

// The search for the last naming line reads back from the end a block at a time: a name cut by
// the edge of the last block is still found whole, and not passed over for an earlier line in
// the other encoding. パチュリー is the longest name in both.
TEST_F(RecordTest, RecordFindsTheLastNamingLineAcrossABlockEdge) {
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
      const std::string log =
          earlier + "x " + std::string(name) + "\r\n" + std::string(after_name - 4, '.') + "\r\n";
      ASSERT_EQ(log.substr(log.size() - READ_BLOCK_SIZE - before_edge, name.size()), name);
      open_log(log);
      const RecordedMatch match = record_match(file_, Own{'c'}, Opponent{'d'}, Outcome::loss);
      ASSERT_TRUE(match.status.ok());
      EXPECT_EQ(match.line, format_score_line(4, Own{'c'}, Opponent{'d'}, Outcome::loss));
      const std::string line = on_disk(match.line);
      EXPECT_EQ(read_log(), log + (utf8 ? utf8_from_shift_jis(line) : line));
    }
  }
}

// A read error while numbering must not number the match after too few lines.
TEST_F(RecordTest, ReadErrorRecordsNothing) {
  std::string log;
  for (int i = 0; i < 5000; ++i) log += on_disk(A_BEATS_B_1);
  open_log(log);
  file_.handle.failing_reads_from = READ_BLOCK_SIZE;
  EXPECT_EQ(count_lines(file_), std::nullopt);
  const RecordedMatch match = record_match(file_, Own{'a'}, Opponent{'b'}, Outcome::win);
  EXPECT_EQ(match.status, (LogStatus{LogFailure::read, EIO}));
  EXPECT_EQ(match.line, "");
  EXPECT_EQ(read_log(), log);
}

TEST_F(RecordTest, ReadOnlyLogCanBeReadButTakesNoMatch) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes to read-only files";
  write_file(SCORE_FILE_NAME, on_disk(A_BEATS_B_1));
  std::filesystem::permissions(SCORE_FILE_NAME, std::filesystem::perms::owner_read);
  open_log();
  EXPECT_FALSE(file_.writable);
  EXPECT_EQ(count_lines(file_), 1);
  EXPECT_FALSE(record_match(file_, Own{'c'}, Opponent{'d'}, Outcome::loss).status.ok());
  EXPECT_EQ(read_log(), on_disk(A_BEATS_B_1));
}

// An editor that saves by writing a new file and renaming it over the log, or a player who
// deletes it: the next match goes to the file now at the path.
TEST_F(RecordTest, RecordingFollowsTheFileAtThePath) {
  open_log(on_disk(A_BEATS_B_1));
  write_file("new.txt", on_disk(A_BEATS_B_1) + on_disk(A_BEATS_B_1));
  std::filesystem::rename("new.txt", SCORE_FILE_NAME);
  EXPECT_EQ(record_match(file_, Own{'c'}, Opponent{'d'}, Outcome::loss).line,
            format_score_line(3, Own{'c'}, Opponent{'d'}, Outcome::loss));
  EXPECT_EQ(read_log(), on_disk(A_BEATS_B_1) + on_disk(A_BEATS_B_1) +
                            on_disk(format_score_line(3, Own{'c'}, Opponent{'d'}, Outcome::loss)));

  std::filesystem::remove(SCORE_FILE_NAME);
  EXPECT_TRUE(record_match(file_, Own{'e'}, Opponent{'f'}, Outcome::win).status.ok());
  EXPECT_EQ(read_log(), on_disk(format_score_line(1, Own{'e'}, Opponent{'f'}, Outcome::win)));
}

const std::string FIRST = on_disk(A_BEATS_B_1);
const std::string LINE_2 = on_disk(format_score_line(2, Own{'c'}, Opponent{'d'}, Outcome::loss));

// The echo of a match tells the player it is kept: record_match returns only once the log has
// been synced with the new line in it.
TEST_F(SyncedLog, RecordingSyncsTheLogWithTheNewLine) {
  open_log(FIRST);
  watch();
  ASSERT_TRUE(record_match(file_, Own{'c'}, Opponent{'d'}, Outcome::loss).status.ok());
  ASSERT_FALSE(watched.sizes.empty()) << "the log was never synced";
  EXPECT_EQ(watched.sizes.back(), static_cast<off_t>((FIRST + LINE_2).size()));
}

}  // namespace
