#include "log/undo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "log/log_encoding.h"
#include "log/record_match.h"
#include "log/score_line.h"
#include "tests/failing_calls.h"
#include "tests/log_folder.h"
#include "tests/written_lines.h"

using UndoTest = LogFolder;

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
  EXPECT_EQ(last_match(file_, last), (LogResult<LastLine>{GetParam().expected, LOG_OK}));
}

const std::string LINE_2 = on_disk(format_score_line(2, Own{'c'}, Opponent{'d'}, Outcome::loss));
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

TEST_F(UndoTest, LastMatchGivesTheLineAndRemovalCutsExactlyIt) {
  open_log("note\r\n" + FIRST + LINE_2);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  EXPECT_EQ(last.line, format_score_line(2, Own{'c'}, Opponent{'d'}, Outcome::loss));
  EXPECT_EQ(last.stored, LINE_2);
  EXPECT_EQ(remove_last_match(file_, last), (LogResult<Removal>{Removal::removed, LOG_OK}));
  EXPECT_EQ(read_log(), "note\r\n" + FIRST);
}

// The mark stays: the log goes on in UTF-8.
TEST_F(UndoTest, RemovingTheFirstLineKeepsTheByteOrderMark) {
  open_log(std::string(UTF8_BOM) + utf8_from_shift_jis(FIRST));
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  EXPECT_EQ(last.line, A_BEATS_B_1);
  EXPECT_EQ(remove_last_match(file_, last), (LogResult<Removal>{Removal::removed, LOG_OK}));
  EXPECT_EQ(read_log(), UTF8_BOM);
}

// A match recorded between the look and the removal is never removed in place of the one shown.
TEST_F(UndoTest, RemovalRefusesWhenTheLogChangedSinceTheLook) {
  open_log(FIRST);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  ScoreFile other;
  ASSERT_TRUE(open_score_file(other));
  ASSERT_TRUE(record_match(other, Own{'a'}, Opponent{'b'}, Outcome::win).status.ok());
  close_score_file(other);
  EXPECT_EQ(remove_last_match(file_, last), (LogResult<Removal>{Removal::changed, LOG_OK}));
  EXPECT_EQ(read_log(),
            FIRST + on_disk(format_score_line(2, Own{'a'}, Opponent{'b'}, Outcome::win)));
}

// Same size, other bytes: an editor replaced the last line with another of the same length.
TEST_F(UndoTest, RemovalRefusesWhenTheLastLineWasReplaced) {
  open_log(FIRST + LINE_2);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  const std::string replaced =
      FIRST + on_disk(format_score_line(2, Own{'c'}, Opponent{'e'}, Outcome::loss));
  write_file(SCORE_FILE_NAME, replaced);
  EXPECT_EQ(remove_last_match(file_, last), (LogResult<Removal>{Removal::changed, LOG_OK}));
  EXPECT_EQ(read_log(), replaced);
}

TEST_F(UndoTest, LastMatchReportsAReadError) {
  open_log(FIRST + LINE_2);
  file_.handle.failing_reads_from = 0;
  LastMatch last;
  EXPECT_EQ(last_match(file_, last).status, (LogStatus{LogFailure::read, EIO}));
}

namespace {

TEST_F(SyncedLog, UndoSyncsTheLogOnceCut) {
  open_log(FIRST + LINE_2);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  watch();
  ASSERT_EQ(remove_last_match(file_, last), (LogResult<Removal>{Removal::removed, LOG_OK}));
  ASSERT_FALSE(watched.sizes.empty()) << "the log was never synced";
  EXPECT_EQ(watched.sizes.back(), static_cast<off_t>(FIRST.size()));
}

// Written but not synced is not stored: the player is told so, and the log keeps what it had.
TEST_F(SyncedLog, FailingSyncIsAMatchNotStoredNorRemoved) {
  open_log(FIRST);
  watch(EIO);
  const RecordedMatch match = record_match(file_, Own{'c'}, Opponent{'d'}, Outcome::loss);
  EXPECT_EQ(match.status, (LogStatus{LogFailure::sync, EIO}));
  EXPECT_EQ(match.line, format_score_line(2, Own{'c'}, Opponent{'d'}, Outcome::loss));
  EXPECT_EQ(read_log(), FIRST);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  EXPECT_EQ(remove_last_match(file_, last),
            (LogResult<Removal>{Removal::kept, {LogFailure::sync, EIO}}));
  EXPECT_EQ(read_log(), FIRST);
}

struct FailingDisk {
  const char* name;
  int sync = 0;
  int truncate = 0;
  int write = 0;
  Removal expected;  ///< where the line is: kept, or removed but perhaps not durably
  bool line_kept;    ///< the log still ends with the line afterwards
  LogStatus why;     ///< what failed, with the disk's reason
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
  ASSERT_EQ(last_match(file_, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  watch(c.sync);
  failing_truncate = c.truncate;
  failing_write = c.write;
  EXPECT_EQ(remove_last_match(file_, last), (LogResult<Removal>{c.expected, c.why}));
  watched = {};
  failing_truncate = failing_write = 0;
  EXPECT_EQ(read_log(), c.line_kept ? FIRST + LINE_2 : FIRST);
  if (!c.line_kept) return;
  ASSERT_EQ(last_match(file_, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  EXPECT_EQ(last.stored, LINE_2);
  EXPECT_EQ(remove_last_match(file_, last), (LogResult<Removal>{Removal::removed, LOG_OK}));
  EXPECT_EQ(read_log(), FIRST);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovalOnAFailingDisk,
                         testing::Values(FailingDisk{.name = "SyncFailsWithEio",
                                                     .sync = EIO,
                                                     .expected = Removal::kept,
                                                     .line_kept = true,
                                                     .why = {LogFailure::sync, EIO}},
                                         FailingDisk{.name = "SyncFailsWithEnospc",
                                                     .sync = ENOSPC,
                                                     .expected = Removal::kept,
                                                     .line_kept = true,
                                                     .why = {LogFailure::sync, ENOSPC}},
                                         FailingDisk{.name = "CutFails",
                                                     .truncate = EIO,
                                                     .expected = Removal::kept,
                                                     .line_kept = true,
                                                     .why = {LogFailure::write, EIO}},
                                         // Neither durable nor put back: said so, since the line
                                         // may yet come back after a crash.
                                         FailingDisk{.name = "SyncAndPuttingBackFail",
                                                     .sync = EIO,
                                                     .write = ENOSPC,
                                                     .expected = Removal::removed,
                                                     .line_kept = false,
                                                     .why = {LogFailure::sync, EIO}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Deleted or replaced by a copy between the look and the removal: the line is cut from the file
// at the path, or the removal says there is none; a log is never made for it.
TEST_F(UndoTest, RemovalActsOnTheFileAtThePath) {
  open_log(FIRST + LINE_2);
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  write_file("copy.txt", FIRST + LINE_2);
  std::filesystem::rename("copy.txt", SCORE_FILE_NAME);
  EXPECT_EQ(remove_last_match(file_, last), (LogResult<Removal>{Removal::removed, LOG_OK}));
  EXPECT_EQ(read_log(), FIRST);

  ScoreFile reading;
  ASSERT_TRUE(open_score_file(reading, SCORE_FILE_NAME, false));
  ASSERT_EQ(last_match(reading, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  std::filesystem::remove(SCORE_FILE_NAME);
  EXPECT_EQ(remove_last_match(reading, last), (LogResult<Removal>{Removal::missing, LOG_OK}));
  EXPECT_FALSE(std::filesystem::exists(SCORE_FILE_NAME));
  close_score_file(reading);
}

}  // namespace
