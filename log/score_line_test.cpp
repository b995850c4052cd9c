/*
 * Pins the exact bytes and lengths format_score_line gives, both while the number fits its five
 * columns and once it outgrows them.
 */
#include "log/score_line.h"

#include <gtest/gtest.h>

#include "tests/written_lines.h"

namespace {

TEST(ScoreLine, HasTheFixedLayout) {
  EXPECT_EQ(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win), A_BEATS_B_1);
  EXPECT_EQ(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win).size(), 39u);
  // パチュリー fills the own field and leaves one pad byte in the opponent's.
  EXPECT_EQ(format_score_line(12, Own{'e'}, Opponent{'e'}, Outcome::loss),
            "   12\x90\xed\x96\xda \x83\x70\x83\x60\x83\x85\x83\x8a\x81\x5b vs "
            "\x83\x70\x83\x60\x83\x85\x83\x8a\x81\x5b  \x95\x89\n");
  // Five digits use up the number field, the last width before the line grows.
  EXPECT_EQ(format_score_line(99999, Own{'k'}, Opponent{'i'}, Outcome::win),
            "99999\x90\xed\x96\xda       \x94\xfc\x97\xe9 vs \x8e\x87          \x8f\x9f\n");
}

TEST(ScoreLine, WidensWithTheNumber) {
  std::string widened = "100000";
  // Dropping the first 5 bytes removes the padded number and keeps the rest unchanged.
  widened += A_BEATS_B_1.substr(5);
  EXPECT_EQ(format_score_line(100000, Own{'a'}, Opponent{'b'}, Outcome::win), widened);
  EXPECT_EQ(format_score_line(100000, Own{'a'}, Opponent{'b'}, Outcome::win).size(), 40u);
  // Eight digits are three over the field: 39 + 3 = 42.
  EXPECT_EQ(format_score_line(12345678, Own{'a'}, Opponent{'b'}, Outcome::win).size(), 42u);
}

}  // namespace
