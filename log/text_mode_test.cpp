#include "log/text_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextMode, StoresEachLineEndAsCrLf) {
  EXPECT_EQ(to_file_text("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(to_file_text("\n\n"), "\r\n\r\n");
  EXPECT_EQ(to_file_text("no end"), "no end");
  EXPECT_EQ(to_file_text(""), "");
}

struct ReadCase {
  std::string raw;
  std::string read;
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.raw.size() << " bytes"; }
};

class TextModeRead : public testing::TestWithParam<ReadCase> {};

// What a reader sees of a stored text: CR bytes gone, nothing from 0x1A on.
TEST_P(TextModeRead, DropsCrAndStopsAt1A) {
  std::string raw = GetParam().raw;
  raw.resize(readable_length(raw));
  raw.resize(drop_carriage_returns(raw));
  EXPECT_EQ(raw, GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextModeRead,
    testing::Values(ReadCase{"a\r\nb\r\n", "a\nb\n"}, ReadCase{"lone\rcr\r\r\n", "lonecr\n"},
                    ReadCase{"\r\r\r", ""},
                    ReadCase{"a\r\n\x1a"
                             "b\r\n",
                             "a\n"},
                    ReadCase{"\x1a", ""},
                    ReadCase{std::string("nul\0\r\n", 6), std::string("nul\0\n", 5)},
                    ReadCase{"", ""}));

TEST(TextMode, CountsLineEndsInLongRuns) {
  // Longer than the 255-byte runs the counter works in, with line ends at their edges.
  std::string bytes(1000, 'x');
  for (std::size_t at : {0u, 254u, 255u, 256u, 509u, 510u, 999u}) bytes[at] = '\n';
  EXPECT_EQ(count_line_ends(bytes), 7u);
  EXPECT_EQ(count_line_ends(std::string(600, '\n')), 600u);
  EXPECT_EQ(count_line_ends("no line end\r"), 0u);
}

}  // namespace
