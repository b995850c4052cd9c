#include "log/text_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The one-pass scan finds what the two searches find, wherever the 0x1A and the line ends fall
// among the 64-byte steps, and however many line ends a byte lane has to hold.
TEST(TextMode, ScansABlockAsTheTwoSearchesDo) {
  std::vector<std::string> blocks = {"", "\n", "\x1a", std::string(64, '\n'),
                                     std::string(63 * 64 * 3 + 17, '\n')};
  for (const std::size_t size : {63u, 64u, 65u, 128u, 4095u, 65536u}) {
    std::string bytes(size, 'x');
    for (std::size_t at = 0; at < size; at += 3) bytes[at] = '\n';
    blocks.push_back(bytes);
    for (const std::size_t stop : {std::size_t{0}, std::size_t{1}, size / 2, size - 1}) {
      std::string stopped = bytes;
      stopped[stop] = '\x1a';
      blocks.push_back(stopped);
      stopped[size / 3] = '\x1a';  // only the first one counts
      blocks.push_back(stopped);
    }
  }
  for (const std::string& raw : blocks) {
    const std::size_t readable = readable_length(raw);
    const BlockScan scan = scan_block(raw);
    EXPECT_EQ(scan.readable, readable) << raw.size();
    EXPECT_EQ(scan.line_ends, count_line_ends(std::string_view(raw).substr(0, readable)))
        << raw.size();
  }
}

}  // namespace
