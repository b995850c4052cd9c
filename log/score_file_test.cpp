#include "log/score_file.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "base/shift_jis.h"
#include "log/log_scan.h"
#include "log/record_match.h"
#include "tests/failing_calls.h"
#include "tests/log_folder.h"
#include "tests/shift_jis.h"
#include "tests/written_lines.h"

namespace {

using ScoreFileTest = LogFolder;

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
  const std::string utf16 =
      *iconv_convert(utf8_from_shift_jis(on_disk(A_BEATS_B_1)), "UTF-16", "UTF-8");
  ASSERT_TRUE(utf16.starts_with("\xff\xfe") || utf16.starts_with("\xfe\xff"));
  {
    std::FILE* in_place = std::fopen(SCORE_FILE_NAME, "r+b");
    ASSERT_TRUE(in_place);
    std::fwrite(utf16.data(), 1, utf16.size(), in_place);
    std::fclose(in_place);
  }
  const RecordedMatch match = record_match(file_, Own{'a'}, Opponent{'b'}, Outcome::win);
  EXPECT_FALSE(match.status.ok());
  EXPECT_EQ(match.line, "");
  EXPECT_TRUE(file_.in_utf16);
  EXPECT_EQ(read_log(), utf16);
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

}  // namespace
