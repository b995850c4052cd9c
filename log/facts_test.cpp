/*
 * Tests the dating of log lines through the facts file beside the log: naming that file,
 * fingerprinting lines, parsing and formatting records and times, and keeping both files in step.
 * Most of the file tests share one path: a log is opened, matches are recorded, one of the two
 * files is changed or a system call made to fail, and the log's fingerprints are then aligned with
 * the records to see which lines are still dated. Line numbers count from 1, while the vectors of
 * fingerprints count from 0. A recorded match must survive the loss of its record, so the two
 * outcomes are checked apart.
 */
#include "log/facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include "base/shift_jis.h"
#include "log/log_encoding.h"
#include "log/record_match.h"
#include "log/score_line.h"
#include "log/text_mode.h"
#include "log/undo.h"
#include "tests/failing_calls.h"
#include "tests/log_folder.h"
#include "tests/written_lines.h"

namespace {

// A relative name, so the helpers that use it work only while the log's folder is the working
// directory.
constexpr const char* FACTS = "score.meta.txt";

TEST(FactsPath, ReplacesTheLogsExtension) {
  EXPECT_EQ(facts_path("score.txt"), "score.meta.txt");
  EXPECT_EQ(facts_path("logs/score.txt"), "logs/score.meta.txt");
  // The only dot belongs to the folder. Cutting at the last dot of the whole path would give
  // logs.meta.txt, a file in the wrong place.
  EXPECT_EQ(facts_path("logs.d/score"), "logs.d/score.meta.txt");
  EXPECT_EQ(facts_path("C:\\logs.d\\score.log"), "C:\\logs.d\\score.meta.txt");
  // A leading dot begins the name and is no extension; cutting there would leave a bare .meta.txt.
  EXPECT_EQ(facts_path(".score"), ".score.meta.txt");
  EXPECT_EQ(facts_path("a.b.txt"), "a.b.meta.txt");
}

TEST(LineFingerprint, IsFnv1a) {
  // With no byte to mix in, the result is FNV-1a's 32-bit start value. For "a" it is XORed with
  // 0x61, giving 0x811c9da4, and then multiplied by the prime 0x01000193, which gives 0xe40c292c
  // in 32 bits.
  EXPECT_EQ(line_fingerprint(""), 0x811c9dc5u);
  EXPECT_EQ(line_fingerprint("a"), 0xe40c292cu);
  EXPECT_EQ(line_fingerprint("foobar"), 0xbf9cf968u);
}

// The zone is the system's; the offset follows it across a change of daylight saving time.
TEST(LocalTimeText, TellsTheOffsetOfTheZone) {
  // The value is copied because the pointer from getenv need not hold after setenv. The pointer
  // itself is used later only to tell an unset TZ from an empty one, which are different settings.
  const char* before = std::getenv("TZ");
  const std::string kept = before ? before : "";
  const auto in_zone = [](const char* zone, std::time_t when) {
    // tzset makes the C library read TZ anew, which not every local-time call is required to do by
    // itself.
    setenv("TZ", zone, 1);
    tzset();
    return local_time_text(when);
  };
  constexpr std::time_t CHRISTMAS = 1798184703;  // 2026-12-25T07:45:03Z
  EXPECT_EQ(in_zone("Asia/Tokyo", CHRISTMAS), "2026-12-25T16:45:03+09:00");
  EXPECT_EQ(in_zone("UTC", CHRISTMAS), "2026-12-25T07:45:03+00:00");
  // An offset that is no whole hour: 07:45:03 plus 5:30 is 13:15:03, so the minutes of the offset
  // must be counted and written too.
  EXPECT_EQ(in_zone("Asia/Kolkata", CHRISTMAS), "2026-12-25T13:15:03+05:30");
  constexpr std::time_t SPRING = 1772953199;  // 2026-03-08T06:59:59Z, a second before 2 a.m.
  EXPECT_EQ(in_zone("America/New_York", SPRING), "2026-03-08T01:59:59-05:00");
  // One second on, the clock skips from 02:00 to 03:00 and the offset goes from -05:00 to -04:00:
  // 07:00:00Z less four hours is 03:00:00. The offset must therefore be that of the moment told,
  // not of the zone in general.
  EXPECT_EQ(in_zone("America/New_York", SPRING + 1), "2026-03-08T03:00:00-04:00");
  if (before) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // The zone belongs to the whole process, so the tests that run after this one need it taken up
  // again as well as restored in the environment.
  tzset();
}

TEST(ParseFacts, TakesRecordsAndLeavesTheRest) {
  const FactsRead read = parse_facts(
      "# matchup facts 1\r\n"
      "1\t0000abcd\t2026-12-25T16:45:03+09:00\r\n"
      "\n"
      "2\tDEADBEEF\t2026-12-25T16:46:00-05:00\tvs=相手\tnote=x\n"
      "0\t0000abcd\t2026-12-25T16:45:03+09:00\n"  // no line 0
      "3\t0000abc\t2026-12-25T16:45:03+09:00\n"   // seven digits
      "4\t0000abcd\t2026-12-25 16:45:03+09:00\n"  // no T
      "5\t0000abcd\n"
      "6\t0000abcd\t2026-12-25T16:45:03+09:00");  // torn
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0].line, 1);
  EXPECT_EQ(read.records[0].fingerprint, 0xabcdu);
  EXPECT_EQ(read.records[0].time, "2026-12-25T16:45:03+09:00");
  EXPECT_EQ(read.records[0].fields, "");
  EXPECT_EQ(read.records[1].fingerprint, 0xdeadbeefu);
  EXPECT_EQ(read.records[1].fields, "vs=相手\tnote=x");
  // Formatting settles on one layout: the fingerprint read as DEADBEEF comes back in lower case,
  // while the fields come back byte for byte.
  EXPECT_EQ(format_fact(read.records[1]),
            "2\tdeadbeef\t2026-12-25T16:46:00-05:00\tvs=相手\tnote=x\n");
  EXPECT_EQ(read.not_understood, 4);
  EXPECT_TRUE(read.torn);
}

// A record in the written layout is read by position as read_fact_line reads it; every other
// line is left to read_fact_line, and so is one that runs past the bytes at hand.
TEST(ReadWrittenFact, ReadsTheWrittenLayoutAsTheCarefulReading) {
  // The layout still leaves some room: hex digits of either case, leading zeros in the line
  // number, CRLF or LF, and a tab with nothing behind it.
  const std::string written[] = {
      "1\t0000abcd\t2026-12-25T16:45:03+09:00\n",
      "1234567\tDEADbeef\t2026-02-28T23:59:59-05:30\r\n",
      "007\t00000000\t2026-12-25T16:45:03+00:00\tvs=相手\tnote=x\n",
      "12\tffffffff\t2026-12-25T16:45:03+09:00\tvs=相手\r\n",
      "12\tffffffff\t2026-12-25T16:45:03+09:00\t\n",
  };
  // Both readings must refuse these. The nineteen digits would still fit a signed 64-bit number,
  // so it is their count that is refused, not an overflow.
  const std::string others[] = {
      "0\t0000abcd\t2026-12-25T16:45:03+09:00\n",                    // no line 0
      "1\t0000abc\t2026-12-25T16:45:03+09:00\n",                     // seven digits
      "1\t0000abcg\t2026-12-25T16:45:03+09:00\n",                    // no hex digit
      "1\t0000abcd\t2026-12-25T16:45:03+09:0\n",                     // a short time
      "1\t0000abcd\t2026-12-25T16:45:03+09:00x\n",                   // something behind it
      "1\t0000abcd\t2026-02-30T16:45:03+09:00\n",                    // no such day
      "1\t0000abcd\t2026-12-25T24:45:03+09:00\n",                    // no such hour
      "1\t0000abcd\t2026-12-25T16:45:03+09:00\r\r\n",                // two CR
      "1234567890123456789\t0000abcd\t2026-12-25T16:45:03+09:00\n",  // too many digits
      "+1\t0000abcd\t2026-12-25T16:45:03+09:00\n",
      "session\t2026-12-25T16:45:03+09:00\n",
      "# matchup facts 1\n",
      "\n",
  };
  const auto careful = [](std::string_view line) {
    // Only the \n is cut off. The \r of a CRLF line goes along, so read_fact_line has to drop it
    // itself.
    return read_fact_line(line.substr(0, line.find('\n')));
  };
  const auto same = [](const FactLine& a, const FactLine& b) {
    return a.kind == b.kind && a.line == b.line && a.fingerprint == b.fingerprint &&
           a.time == b.time && a.time_text == b.time_text && a.fields == b.fields;
  };
  for (const std::string& line : written) {
    // A new cache for each line, so that no result here leans on a day worked out for the line
    // before. The random records further down share one on purpose.
    FactDayCache day;
    FactLine read;
    // The lines behind it in the block.
    const std::string more = line + written[0] + written[1];
    // The result is the count of bytes taken, line end included, which is where the next record
    // begins; 0 means that the line was not taken.
    ASSERT_EQ(read_written_fact(more, day, read), line.size()) << line;
    EXPECT_TRUE(same(read, careful(line))) << line;
    // Without its line end it is no whole line.
    const std::string cut = line.substr(0, line.size() - 1);
    // The spaces supply plenty of bytes, so the 0 comes from the missing line end and not from a
    // block that ran out.
    EXPECT_EQ(read_written_fact(cut + std::string(64, ' '), day, read), 0u) << line;
  }
  for (const std::string& line : others) {
    FactDayCache day;
    FactLine read;
    EXPECT_EQ(read_written_fact(line + written[0] + written[1], day, read), 0u) << line;
    EXPECT_NE(careful(line).kind, FactLineKind::record) << line;
  }
  // Records one after another through one cache of the day and the offset, which change now
  // and then, some with a byte changed: whatever the positional reading takes, it takes as the
  // careful one does, and it takes every record as written.
  std::mt19937 random(26);
  std::string bytes;
  std::vector<std::size_t> starts;
  std::vector<bool> changed;
  std::int64_t at = 1798184703;
  for (int i = 0; i < 3000; ++i) {
    // Steps of up to 39999 seconds, about eleven hours, leave some neighbours on the same day and
    // put others on the next, so the cache is both used again and replaced.
    at += static_cast<std::int64_t>(random() % 40000);
    // About one record in eight has the offset -05:30, the others +09:00. A cache that kept the
    // offset of the record before would give a wrong time here.
    const int offset = random() % 8 == 0 ? -5 * 3600 - 1800 : 9 * 3600;
    const std::int64_t line = 1 + static_cast<std::int64_t>(random() % 99999999);
    std::string record =
        format_fact({line, static_cast<std::uint32_t>(random()), fact_time_text({at, offset}),
                     random() % 3 == 0 ? "vs=相手" : ""});
    // Eighteen bytes hold the longest line number of eight digits, a tab, eight hex digits and a
    // tab. With a shorter number they run into the date, whose digits toupper leaves alone.
    if (random() % 4 == 0)
      std::transform(record.begin(), record.begin() + 18, record.begin(),
                     [](char c) { return static_cast<char>(std::toupper(c)); });
    const bool change = random() % 5 == 0;
    // The last byte, the line end, is never the one changed, and none of the replacements is a \n,
    // so each record stays one line. The string has ten characters; index 10 picks its closing
    // null, so a zero byte is tried too.
    if (change) record[random() % (record.size() - 1)] = "0aZ\t:T-+\x1a\xff"[random() % 11];
    starts.push_back(bytes.size());
    changed.push_back(change);
    bytes += record;
  }
  FactDayCache day;
  // The last two records are left out, so that each one tried has two more behind it and is not
  // refused for running past the bytes at hand.
  for (std::size_t i = 0; i + 2 < starts.size(); ++i) {
    const std::string_view from = std::string_view(bytes).substr(starts[i]);
    const std::string_view line = from.substr(0, from.find('\n'));
    FactLine read;
    const std::size_t taken = read_written_fact(from, day, read);
    if (taken == 0) {
      // Only one direction is asked for. A changed byte may be replaced by itself or by another
      // valid digit, so a changed record may be taken; one left as written must be.
      EXPECT_TRUE(changed[i]) << line;
      continue;
    }
    EXPECT_EQ(taken, line.size() + 1) << line;
    EXPECT_TRUE(same(read, read_fact_line(line))) << line;
  }
}

using FactsTest = LogFolder;

// Which lines of the log are dated now, one letter a line: y dated, n not.
std::string dated_lines(const ScoreFile& file) {
  std::vector<std::uint32_t> prints;
  EXPECT_TRUE(log_fingerprints(file, prints));
  FactsRead read;
  // The status is left unchecked because some callers put a link or a folder in the file's place.
  // The records then stay empty and each line gets an n.
  read_facts(FACTS, read);
  std::string flags;
  for (const auto& dated : align_facts(prints, read.records)) flags += dated ? 'y' : 'n';
  return flags;
}

// The opponents run from b to g, and the line number is part of the text, so the six lines differ
// and so do their records. A failed ASSERT here ends only this helper; the calling test goes on.
void record_six(ScoreFile& file) {
  for (int i = 0; i < 6; ++i) {
    const RecordedMatch match =
        record_match(file, Own{'a'}, code_of_index<Opponent>(1 + i), Outcome::win);
    ASSERT_TRUE(match.status);
    ASSERT_TRUE(match.facts);
  }
}

TEST_F(FactsTest, RecordingDatesEachMatch) {
  open_log();
  // Taken before the first match, so that the times checked below may lie zero to two seconds
  // after it.
  const std::time_t before = std::time(nullptr);
  record_six(file_);
  const std::string facts = read_file(FACTS);
  EXPECT_TRUE(facts.starts_with(FACTS_HEADER));
  FactsRead read;
  ASSERT_TRUE(read_facts(FACTS, read));
  ASSERT_EQ(read.records.size(), 6u);
  EXPECT_EQ(read.not_understood, 0);
  for (std::size_t i = 0; i < 6; ++i) {
    const FactRecord& record = read.records[i];
    EXPECT_EQ(record.line, static_cast<std::int64_t>(i) + 1);
    std::string line = format_score_line(
        record.line, Own{'a'}, code_of_index<Opponent>(1 + static_cast<int>(i)), Outcome::win);
    // The fingerprint is of the line without its line end. format_score_line ends in one \n, so
    // one character is dropped.
    line.pop_back();
    EXPECT_EQ(record.fingerprint, line_fingerprint(line));
    EXPECT_TRUE(record.time == local_time_text(before) ||
                record.time == local_time_text(before + 1) ||
                record.time == local_time_text(before + 2))
        << record.time;
  }
  EXPECT_EQ(dated_lines(file_), "yyyyyy");
  // The log's bytes are what they were without the facts file.
  EXPECT_EQ(read_log(), match_line(1, Own{'a'}, Opponent{'b'}, true) +
                            match_line(2, Own{'a'}, Opponent{'c'}, true) +
                            match_line(3, Own{'a'}, Opponent{'d'}, true) +
                            match_line(4, Own{'a'}, Opponent{'e'}, true) +
                            match_line(5, Own{'a'}, Opponent{'f'}, true) +
                            match_line(6, Own{'a'}, Opponent{'g'}, true));
}

// The log's lines as the log holds them.
std::vector<std::string> log_lines() {
  const std::string log = read_file(SCORE_FILE_NAME);
  std::vector<std::string> lines;
  // Each piece keeps its line end, so write_lines can join the pieces back byte for byte. This
  // counts on the last line ending in \n too.
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find('\n', at);
    lines.push_back(log.substr(at, end + 1 - at));
    at = end + 1;
  }
  return lines;
}

void write_lines(const std::vector<std::string>& lines) {
  std::string log;
  for (const std::string& line : lines) log += line;
  write_file(SCORE_FILE_NAME, log);
}

// An edit made behind the program's back, with the dating expected after it. GoogleTest finds
// PrintTo by argument lookup and shows the name in its messages instead of the bytes of the
// struct.
struct HandEdit {
  const char* name;
  std::function<void()> edit;
  std::string dated;  ///< what a player reckons by hand: y for a line still dated
  friend void PrintTo(const HandEdit& c, std::ostream* os) { *os << c.name; }
};

class AfterAHandEdit : public LogFolder, public testing::WithParamInterface<HandEdit> {};

TEST_P(AfterAHandEdit, DatesTheLinesItWasWrittenFor) {
  open_log();
  record_six(file_);
  GetParam().edit();
  // Opened afresh after the edit, so that what follows works on the log as the edit left it.
  close_score_file(file_);
  open_log();
  EXPECT_EQ(dated_lines(file_), GetParam().dated);
  // The next match is dated, and written cleanly whatever the edit left.
  const RecordedMatch next = record_match(file_, Own{'k'}, Opponent{'k'}, Outcome::loss);
  ASSERT_TRUE(next.status);
  // With a link or a folder in place of the facts file the new record is refused, so the new line
  // is undated, yet the match must still be in the log. With the file missing, the new line alone
  // is dated.
  const bool facts_kept = next.facts.ok();
  EXPECT_EQ(dated_lines(file_), GetParam().dated + (facts_kept ? "y" : "n"));
  FactsRead read;
  read_facts(FACTS, read);
  // A torn tail has to be gone before the new record is appended, or the two would run together
  // into one line that is no record.
  EXPECT_FALSE(read.torn);
}

std::string facts_bytes() { return read_file(FACTS); }

INSTANTIATE_TEST_SUITE_P(
    Edits, AfterAHandEdit,
    testing::Values(HandEdit{"None", [] {}, "yyyyyy"},
                    HandEdit{"LineDeleted",
                             [] {
                               auto lines = log_lines();
                               lines.erase(lines.begin() + 2);
                               write_lines(lines);
                             },
                             "yyyyy"},
                    HandEdit{"FirstLineDeleted",
                             [] {
                               auto lines = log_lines();
                               lines.erase(lines.begin());
                               write_lines(lines);
                             },
                             "yyyyy"},
                    HandEdit{"LineInserted",
                             [] {
                               auto lines = log_lines();
                               lines.insert(lines.begin() + 2, "by hand\r\n");
                               write_lines(lines);
                             },
                             "yynyyyy"},
                    HandEdit{"LineEdited",
                             [] {
                               auto lines = log_lines();
                               // The win becomes a loss, so the fingerprint changes and record 4
                               // no longer fits. The lines around it stay dated at their own
                               // places.
                               lines[3] = match_line(4, Own{'a'}, Opponent{'e'}, false);
                               write_lines(lines);
                             },
                             "yyynyy"},
                    // As a diff aligns: of two lines swapped, one keeps its place in order.
                    HandEdit{"TwoSwapped",
                             [] {
                               auto lines = log_lines();
                               std::swap(lines[1], lines[2]);
                               write_lines(lines);
                             },
                             "ynyyyy"},
                    HandEdit{"LineEndsToLf",
                             [] {
                               auto lines = log_lines();
                               // Takes out the \r of each \r\n. The line end is no part of the
                               // fingerprint, so all the records still fit.
                               for (auto& line : lines) line.erase(line.size() - 2, 1);
                               write_lines(lines);
                             },
                             "yyyyyy"},
                    HandEdit{"FactsTruncated",
                             [] {
                               const std::string facts = facts_bytes();
                               // The header ends in its own line end, so the search begins at the
                               // first record. After two rounds the position is just behind the
                               // second record, and the cut leaves two whole ones.
                               std::size_t at = FACTS_HEADER.size();
                               for (int i = 0; i < 2; ++i) at = facts.find('\n', at) + 1;
                               write_file(FACTS, facts.substr(0, at));
                             },
                             "yynnnn"},
                    HandEdit{"TornLastRecord",
                             [] {
                               const std::string facts = facts_bytes();
                               write_file(FACTS, facts.substr(0, facts.size() - 5));
                             },
                             "yyyyyn"},
                    HandEdit{"FactsMissing", [] { std::filesystem::remove(FACTS); }, "nnnnnn"},
                    HandEdit{"FactsAFolder",
                             [] {
                               std::filesystem::remove(FACTS);
                               std::filesystem::create_directory(FACTS);
                             },
                             "nnnnnn"},
                    HandEdit{"FactsALink",
                             [] {
                               // The link leads to the very records that would date all six lines.
                               // They still date none, because the link is not followed.
                               std::filesystem::rename(FACTS, "elsewhere.txt");
                               std::filesystem::create_symlink("elsewhere.txt", FACTS);
                             },
                             "nnnnnn"}));

// Nothing is written through a link, nor into a folder: the record is said to be lost.
TEST_F(FactsTest, RefusesWhatIsNoRegularFile) {
  open_log();
  record_six(file_);
  std::filesystem::rename(FACTS, "elsewhere.txt");
  const std::string elsewhere = read_file("elsewhere.txt");
  std::filesystem::create_symlink("elsewhere.txt", FACTS);
  const RecordedMatch linked = record_match(file_, Own{'a'}, Opponent{'b'}, Outcome::win);
  EXPECT_TRUE(linked.status);
  EXPECT_EQ(linked.facts.failure, LogFailure::refused);
  // ELOOP is what open gives for a symbolic link when told not to follow one.
  EXPECT_EQ(linked.facts.system_error, ELOOP);
  EXPECT_EQ(read_file("elsewhere.txt"), elsewhere);
  std::filesystem::remove(FACTS);
  std::filesystem::create_directory(FACTS);
  const RecordedMatch folder = record_match(file_, Own{'a'}, Opponent{'b'}, Outcome::win);
  EXPECT_TRUE(folder.status);
  EXPECT_EQ(folder.facts.failure, LogFailure::refused);
  // The six lines and both matches whose records were refused.
  EXPECT_EQ(log_lines().size(), 8u);
}

using FailingFactsTest = SyncedLog;

// The match is kept whatever befalls its record, and the facts file is as it was.
TEST_F(FailingFactsTest, KeepsTheMatchWhenTheRecordFails) {
  open_log();
  record_six(file_);
  const std::string facts = facts_bytes();
  // The count names the write that fails: with 2, the log's append goes through and the record's
  // fails with ENOSPC. 0 switches the failure off again.
  writes_before_failure = 2;  // the log's append, then the record's
  const RecordedMatch full = record_match(file_, Own{'a'}, Opponent{'b'}, Outcome::win);
  writes_before_failure = 0;
  EXPECT_TRUE(full.status);
  EXPECT_EQ(full.facts, (LogStatus{LogFailure::write, ENOSPC}));
  EXPECT_EQ(facts_bytes(), facts);

  struct stat st;
  ASSERT_EQ(stat(FACTS, &st), 0);
  // The facts file is picked out by device and inode, so the log's own sync still succeeds. The
  // file must exist by now for stat to find it.
  watched = {st.st_dev, st.st_ino, true, EIO, {}};
  const RecordedMatch unsynced = record_match(file_, Own{'a'}, Opponent{'c'}, Outcome::win);
  watched = {};
  EXPECT_TRUE(unsynced.status);
  EXPECT_EQ(unsynced.facts, (LogStatus{LogFailure::sync, EIO}));
  // The record had been written when its sync failed, so it has to be taken off again for the
  // bytes to be the same.
  EXPECT_EQ(facts_bytes(), facts);
  EXPECT_EQ(log_lines().size(), 8u);
  EXPECT_EQ(dated_lines(file_), "yyyyyynn");
}

TEST_F(FactsTest, KeepsTheMatchInAReadOnlyFolder) {
  // Permission bits do not hold root back, so the facts file would be created and nothing would
  // fail.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  std::filesystem::create_directory("ro");
  write_file("ro/score.txt", "");
  ScoreFile file;
  ASSERT_TRUE(open_score_file(file, "ro/score.txt"));
  // The log is already there and open, so it can still be written. The facts file would have to be
  // created, and that needs write permission on the folder.
  std::filesystem::permissions(
      "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const RecordedMatch match = record_match(file, Own{'a'}, Opponent{'b'}, Outcome::win);
  // Writable again before anything is checked, so that the folder can be cleared away whatever the
  // checks find.
  std::filesystem::permissions("ro", std::filesystem::perms::owner_all);
  close_score_file(file);
  EXPECT_TRUE(match.status);
  EXPECT_EQ(match.facts.failure, LogFailure::open);
  EXPECT_EQ(read_file("ro/score.txt"), match_line(1, Own{'a'}, Opponent{'b'}, true));
}

TEST_F(FactsTest, UndoTakesTheRecordWithTheMatch) {
  open_log();
  record_six(file_);
  const std::string five_facts = [] {
    const std::string facts = facts_bytes();
    // The search starts before the final \n and so finds the end of the fifth record. In "a\nb\n",
    // of four bytes, it starts at 2 and finds 1, which leaves "a\n".
    return facts.substr(0, facts.rfind('\n', facts.size() - 2) + 1);
  }();
  LastMatch last;
  ASSERT_EQ(last_match(file_, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  ASSERT_EQ(remove_last_match(file_, last), (LogResult<Removal>{Removal::removed, LOG_OK}));
  EXPECT_EQ(facts_bytes(), five_facts);
  EXPECT_EQ(dated_lines(file_), "yyyyy");

  // A last record for some other line is left as it is.
  write_file(FACTS, five_facts + "9\t00000000\t2026-12-25T16:45:03+09:00\n");
  ASSERT_EQ(last_match(file_, last), (LogResult<LastLine>{LastLine::match, LOG_OK}));
  ASSERT_EQ(remove_last_match(file_, last), (LogResult<Removal>{Removal::removed, LOG_OK}));
  EXPECT_EQ(facts_bytes(), five_facts + "9\t00000000\t2026-12-25T16:45:03+09:00\n");
  EXPECT_EQ(dated_lines(file_), "yyyy");
}

// A record undo could not take is outlived by the one of the match recorded again in its place.
TEST_F(FactsTest, TheLaterOfTwoRecordsForOneLineWins) {
  const std::string line = match_line(1, Own{'a'}, Opponent{'b'}, true);
  open_log(line);
  const std::uint32_t print = line_fingerprint(line.substr(0, line.size() - 2));
  const std::vector<FactRecord> records = {{1, print, "2026-12-25T16:45:03+09:00", {}},
                                           {1, print, "2026-12-25T17:00:00+09:00", {}}};
  const std::vector<std::uint32_t> prints = {print};
  // Both records fit the line equally well, so their order in the file decides: index 1, the one
  // appended later.
  EXPECT_EQ(align_facts(prints, records)[0], 1u);
}

TEST_F(FactsTest, AlignedFactsDateTheSameLinesAtTheirPlaces) {
  open_log();
  record_six(file_);
  auto lines = log_lines();
  lines.erase(lines.begin() + 1);
  lines.insert(lines.begin() + 3, "by hand\r\n");
  write_lines(lines);
  close_score_file(file_);
  open_log();
  std::vector<std::uint32_t> prints;
  ASSERT_TRUE(log_fingerprints(file_, prints));
  FactsRead read;
  ASSERT_TRUE(read_facts(FACTS, read));
  const auto dating = align_facts(prints, read.records);
  const std::string fixed = aligned_facts(read, dating);
  const FactsRead again = parse_facts(fixed);
  ASSERT_EQ(again.records.size(), 5u);
  std::vector<std::int64_t> at;
  for (const FactRecord& record : again.records) at.push_back(record.line);
  EXPECT_EQ(at, (std::vector<std::int64_t>{1, 2, 3, 5, 6}));
  // Each at its own place: found there, not searched for.
  for (const FactRecord& record : again.records) {
    EXPECT_EQ(prints[static_cast<std::size_t>(record.line - 1)], record.fingerprint);
  }
}

TEST_F(FactsTest, SkipsAByteOrderMarkBeforeTheFirstLine) {
  const std::string line =
      utf8_from_shift_jis(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win));
  open_log(std::string(UTF8_BOM) + to_file_text(line));
  std::vector<std::uint32_t> prints;
  ASSERT_TRUE(log_fingerprints(file_, prints));
  ASSERT_EQ(prints.size(), 1u);
  // The mark is no part of the first line. Were its bytes mixed in, the line would never fit the
  // record written for it.
  EXPECT_EQ(prints[0], line_fingerprint(line.substr(0, line.size() - 1)));
  // A line longer than a block, and a last line without its line end.
  const std::string long_line(200000, 'x');
  open_log(long_line + "\r\nend");
  ASSERT_TRUE(log_fingerprints(file_, prints));
  EXPECT_EQ(prints,
            (std::vector<std::uint32_t>{line_fingerprint(long_line), line_fingerprint("end")}));
}

}  // namespace

namespace {

TEST(FactTime, ReadsWhatIsWrittenAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<FactTime> want;
  };
  // The first four texts tell the same moment: the seconds are counted in UTC, and the offset is
  // kept beside them so that the text can be given back as it was. 23:59:59 on the last day of
  // 1969 is -1, so times before 1970 count downwards.
  const Case cases[] = {
      {"2026-12-25T16:45:03+09:00", FactTime{1798184703, 9 * 3600}},
      {"2026-12-25T07:45:03+00:00", FactTime{1798184703, 0}},
      {"2026-12-25T02:45:03-05:00", FactTime{1798184703, -5 * 3600}},
      {"2026-12-25T13:15:03+05:30", FactTime{1798184703, 5 * 3600 + 1800}},
      {"2024-02-29T00:00:00+00:00", FactTime{1709164800, 0}},
      {"1969-12-31T23:59:59+00:00", FactTime{-1, 0}},
      {"2025-02-29T00:00:00+00:00", std::nullopt},  // no such day
      {"2026-13-01T00:00:00+00:00", std::nullopt},
      {"2026-12-32T00:00:00+00:00", std::nullopt},
      {"2026-12-25T24:00:00+00:00", std::nullopt},
      {"2026-12-25T23:60:00+00:00", std::nullopt},
      {"2026-12-25T23:00:60+00:00", std::nullopt},
      {"2026-12-25T23:00:00+24:00", std::nullopt},
      {"2026-12-25T23:00:00Z", std::nullopt},
      {"2026-12-25 23:00:00+00:00", std::nullopt},
      {"2026-12-25T23:00:00+0900", std::nullopt},
      {"2026-1a-25T23:00:00+09:00", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_fact_time(c.text), c.want) << c.text;
    if (c.want) {
      // Writing the time again must give the same text, which shows that neither the offset nor
      // its sign is lost.
      EXPECT_EQ(fact_time_text(*c.want), c.text);
    }
  }
  // Not a record when its time is none.
  EXPECT_EQ(parse_facts("1\t0000abcd\t2026-02-30T00:00:00+09:00\n").not_understood, 1);
}

TEST(ParseFacts, TakesSessionMarksApart) {
  const FactsRead read = parse_facts(std::string(FACTS_HEADER) +
                                     "session\t2026-12-25T16:40:00+09:00\n"
                                     "1\t0000abcd\t2026-12-25T16:45:03+09:00\n"
                                     "session\t2026-12-25T20:00:00+09:00\r\n"
                                     "session\t2026-12-25\n"
                                     "session 2026-12-25T20:00:00+09:00\n");
  ASSERT_EQ(read.sessions.size(), 2u);
  EXPECT_EQ(read.sessions[0].time, "2026-12-25T16:40:00+09:00");
  // The count of records read before the mark: none for the first, one for the second. This is how
  // a mark keeps its place once it is held apart from the records.
  EXPECT_EQ(read.sessions[0].after, 0u);
  EXPECT_EQ(read.sessions[1].time, "2026-12-25T20:00:00+09:00");
  EXPECT_EQ(read.sessions[1].after, 1u);
  EXPECT_EQ(read.records.size(), 1u);
  // The mark with a date but no time, and the one with a space where the tab belongs.
  EXPECT_EQ(read.not_understood, 2);
}

// check --fix keeps each mark behind the record it followed, wherever that record goes.
TEST(AlignedFacts, KeepsTheSessionMarks) {
  const std::vector<std::uint32_t> prints = {0xa, 0xc, 0xd};  // the line with 0xb deleted
  const FactsRead read = parse_facts(std::string(FACTS_HEADER) +
                                     "session\t2026-12-25T16:00:00+09:00\n"
                                     "1\t0000000a\t2026-12-25T16:45:03+09:00\n"
                                     "2\t0000000b\t2026-12-25T16:46:03+09:00\n"
                                     "session\t2026-12-25T17:00:00+09:00\n"
                                     "3\t0000000c\t2026-12-25T17:45:03+09:00\n"
                                     "4\t0000000d\t2026-12-25T17:46:03+09:00\n"
                                     "session\t2026-12-25T18:00:00+09:00\n");
  EXPECT_EQ(aligned_facts(read, align_facts(prints, read.records)),
            std::string(FACTS_HEADER) +
                "session\t2026-12-25T16:00:00+09:00\n"
                "1\t0000000a\t2026-12-25T16:45:03+09:00\n"
                "session\t2026-12-25T17:00:00+09:00\n"
                "2\t0000000c\t2026-12-25T17:45:03+09:00\n"
                "3\t0000000d\t2026-12-25T17:46:03+09:00\n"
                "session\t2026-12-25T18:00:00+09:00\n");
}

TEST_F(FactsTest, SessionMarksAreAppendedAndTakenBack) {
  open_log();
  constexpr std::time_t WHEN = 1798184703;
  const std::string mark = "session\t" + local_time_text(WHEN) + "\n";
  const std::string later = "session\t" + local_time_text(WHEN + 60) + "\n";
  ASSERT_TRUE(append_session_mark(file_, WHEN));
  // The first mark creates the file, so the header has to be written ahead of it.
  EXPECT_EQ(read_file(FACTS), std::string(FACTS_HEADER) + mark);
  LogResult<DroppedMark> dropped = drop_last_session_mark(file_);
  ASSERT_TRUE(dropped);
  EXPECT_TRUE(dropped->dropped);
  EXPECT_EQ(dropped->time + "\n", mark.substr(SESSION_MARK.size()));
  EXPECT_EQ(read_file(FACTS), std::string(FACTS_HEADER));
  // Nothing to take back once the only mark has gone.
  dropped = drop_last_session_mark(file_);
  ASSERT_TRUE(dropped);
  EXPECT_FALSE(dropped->dropped);
  // A mark with matches recorded since is taken out from between them; a torn last record is
  // cut off before a mark goes behind it.
  ASSERT_TRUE(append_session_mark(file_, WHEN));
  record_six(file_);
  ASSERT_TRUE(append_session_mark(file_, WHEN + 60));
  const std::string before = read_file(FACTS);
  // A record broken off without its line end. The next mark must replace these bytes, not follow
  // them.
  write_file(FACTS, before + "7\tdead");
  ASSERT_TRUE(append_session_mark(file_, WHEN + 120));
  EXPECT_EQ(read_file(FACTS), before + "session\t" + local_time_text(WHEN + 120) + "\n");
  ASSERT_TRUE(drop_last_session_mark(file_)->dropped);
  ASSERT_TRUE(drop_last_session_mark(file_)->dropped);
  const std::string after = read_file(FACTS);
  // The marks go from the last backwards: first the one at +120 seconds, then the one at +60,
  // which was the end of the file when its bytes were kept.
  EXPECT_EQ(after, before.substr(0, before.size() - later.size()));
  // The mark left stands before all six records, so it is cut out from ahead of them. The checks
  // below show that they came through whole and still date their lines.
  ASSERT_TRUE(drop_last_session_mark(file_)->dropped);
  FactsRead read;
  ASSERT_TRUE(read_facts(FACTS, read));
  EXPECT_TRUE(read.sessions.empty());
  EXPECT_EQ(read.records.size(), 6u);
  EXPECT_EQ(dated_lines(file_), "yyyyyy");
}

}  // namespace
