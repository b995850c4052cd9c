#include "log/score_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/log_folder.h"

namespace {

using ScoreFileTest = LogFolder;

const std::string REIMU_BEATS_MARISA_1 =
    "\x20\x20\x20\x20\x31\x90\xed\x96\xda\x20\x20\x20\x20\x20\x20\x20\x97\xec\x96\xb2\x20\x76\x73"
    "\x20\x96\x82\x97\x9d\x8d\xb9\x20\x20\x20\x20\x20\x20\x8f\x9f\n";

TEST(ScoreLine, HasTheFixedLayout) {
  EXPECT_EQ(format_score_line(1, 'a', 'b', '1'), REIMU_BEATS_MARISA_1);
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
  widened += REIMU_BEATS_MARISA_1.substr(5);
  EXPECT_EQ(format_score_line(100000, 'a', 'b', '1'), widened);
  EXPECT_EQ(format_score_line(100000, 'a', 'b', '1').size(), 40u);
  EXPECT_EQ(format_score_line(12345678, 'a', 'b', '1').size(), 42u);
}

struct CountCase {
  std::string log;
  std::int64_t offset;
  std::int64_t expected;
  friend void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.log.size() << " bytes, offset " << c.offset;
  }
};

class CountLines : public LogFolder, public testing::WithParamInterface<CountCase> {};

TEST_P(CountLines, CountsLineEndsBeforeAny1AMinusTheOffset) {
  open_log(GetParam().log);
  EXPECT_EQ(count_lines(file_, GetParam().offset), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CountLines,
                         testing::Values(CountCase{"", 0, 0}, CountCase{"a\r\nb\r\n", 0, 2},
                                         CountCase{"a\r\nb\r\n", 1, 1},
                                         CountCase{"a\r\nb\r\n", 5, -3},
                                         CountCase{"a\r\nno line end", 0, 1},
                                         CountCase{"a\r\n\x1a"
                                                   "b\r\nc\r\n",
                                                   0, 1},
                                         CountCase{"\r\r\n\n", 0, 2}));

TEST_F(ScoreFileTest, CountsAcrossBlocksAndStopsAtA1AFarIn) {
  std::string log;
  for (int i = 0; i < 20000; ++i) log += on_disk(REIMU_BEATS_MARISA_1);
  open_log(log + "\x1a" + log);
  EXPECT_EQ(count_lines(file_, 0), 20000);
}

TEST_F(ScoreFileTest, OpenCreatesAnEmptyLog) {
  open_log();
  EXPECT_TRUE(std::filesystem::exists(SCORE_FILE_NAME));
  EXPECT_EQ(count_lines(file_, 0), 0);
}

TEST_F(ScoreFileTest, RecordAppendsNumberedCrLfLines) {
  open_log();
  const RecordedMatch first = record_match(file_, 'a', 'b', '1');
  const RecordedMatch second = record_match(file_, 'c', 'd', '2');
  EXPECT_TRUE(first.stored);
  EXPECT_TRUE(second.stored);
  EXPECT_EQ(first.line, REIMU_BEATS_MARISA_1);
  EXPECT_EQ(second.line, format_score_line(2, 'c', 'd', '2'));
  EXPECT_EQ(read_log(), on_disk(first.line) + on_disk(second.line));
  EXPECT_EQ(count_lines(file_, 0), 2);
}

TEST_F(ScoreFileTest, RecordClosesAnOpenLastLineAndCountsIt) {
  open_log("hand edited");
  const RecordedMatch match = record_match(file_, 'a', 'b', '1');
  EXPECT_EQ(match.line, format_score_line(2, 'a', 'b', '1'));
  EXPECT_EQ(read_log(), "hand edited\r\n" + on_disk(match.line));
}

TEST_F(ScoreFileTest, RecordAfterALoneCrClosesTheLine) {
  open_log("x\r");
  const RecordedMatch match = record_match(file_, 'a', 'b', '1');
  EXPECT_EQ(match.line, format_score_line(2, 'a', 'b', '1'));
  EXPECT_EQ(read_log(), "x\r\r\n" + on_disk(match.line));
}

TEST_F(ScoreFileTest, RecordBehindA1ANumbersAfterTheReadablePart) {
  open_log("a\r\n\x1ahidden");
  const RecordedMatch match = record_match(file_, 'a', 'b', '1');
  EXPECT_EQ(match.line, format_score_line(2, 'a', 'b', '1'));
  EXPECT_EQ(read_log(), "a\r\n\x1ahidden" + on_disk(match.line));
}

}  // namespace
