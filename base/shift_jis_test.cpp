#include "base/shift_jis.h"

#include <gtest/gtest.h>

#include "tests/shift_jis.h"

namespace {

// The character's UTF-8 from iconv too, so that the table is checked against nothing of ours.
std::string utf8_of(char32_t code_point) {
  const char le[4] = {static_cast<char>(code_point & 0xff),
                      static_cast<char>(code_point >> 8 & 0xff),
                      static_cast<char>(code_point >> 16 & 0xff), 0};
  return iconv_convert(std::string_view(le, 4), "UTF-8", "UTF-32LE").value_or("?");
}

std::string pair_bytes(std::uint16_t bytes) {
  return {static_cast<char>(bytes >> 8), static_cast<char>(bytes & 0xff)};
}

TEST(ShiftJisTable, EveryRowIsCodePage932BothWays) {
  for (const ShiftJisCharacter& row : SHIFT_JIS_TABLE) {
    const std::string character = utf8_of(row.code_point);
    EXPECT_EQ(cp932_from_utf8(character), pair_bytes(row.bytes)) << character;
    EXPECT_EQ(utf8_from_cp932(pair_bytes(row.bytes)), character) << character;
    EXPECT_EQ(utf8_from_shift_jis(pair_bytes(row.bytes)), character) << character;
  }
}

TEST(ShiftJisAtCompileTime, KeepsAsciiAsItIs) {
  constexpr std::string_view ascii = shift_jis<
      u8"\t\n\r !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
      u8"abcdefghijklmnopqrstuvwxyz{|}~">;
  EXPECT_EQ(ascii,
            "\t\n\r !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
            "abcdefghijklmnopqrstuvwxyz{|}~");
  EXPECT_EQ(utf8_from_shift_jis(ascii), ascii);
  EXPECT_EQ((shift_jis<u8"">), "");
}

TEST(ShiftJisAtCompileTime, GivesCodePage932NotPlainShiftJis) {
  // Plain Shift_JIS reads 81 60 and 81 7C as U+301C and U+2212; code page 932 as these two.
  EXPECT_EQ((shift_jis<u8"～ －">), "\x81\x60 \x81\x7c");
  EXPECT_EQ(utf8_from_shift_jis("\x81\x60\x81\x7c"), "～－");
}

TEST(ShiftJisAtCompileTime, MatchesIconvOnMixedText) {
  // 表 ends in 5C, the backslash's byte, and 々 is a symbol between kana and kanji.
  constexpr std::u8string_view text = u8"a:表示\\幽々子　パチュリー 1勝\n";
  EXPECT_EQ((shift_jis<u8"a:表示\\幽々子　パチュリー 1勝\n">), cp932_from_utf8(as_chars(text)));
}

struct DecodeCase {
  const char* name;
  std::string shift_jis;
  std::string utf8;
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class Utf8FromShiftJis : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8FromShiftJis, ReplacesWhatTheTableLacks) {
  EXPECT_EQ(utf8_from_shift_jis(GetParam().shift_jis), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8FromShiftJis,
    testing::Values(
        DecodeCase{"TableCharacters", "\x97\xec\x96\xb2 vs \x8e\x87\n", "霊夢 vs 紫\n"},
        DecodeCase{"BackslashTrailByte", "\x95\x5c\\", "表\\"},
        // 亜 is code page 932 but none of the program's texts: one replacement for the pair.
        DecodeCase{"PairOutsideTheTable", "a\x88\x9f-", "a\uFFFD-"},
        DecodeCase{"LeadByteAtTheEnd", "\x8f\x9f\x97", "勝\uFFFD"},
        DecodeCase{"LeadByteBeforeALineEnd", "\x97\n\x8f\x9f", "\uFFFD\n勝"},
        // A lead byte is a trail byte too: 97 8F is a pair (unknown), and 9F is left alone.
        DecodeCase{"LeadByteBeforeALead", "\x97\x8f\x9f", "\uFFFD\uFFFD"},
        DecodeCase{"ByteThatOpensNothing", "\x80\xa0\xfd\xfe\xff",
                   "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"HalfWidthKatakana", "\xb1", "\uFFFD"},
        // The lead byte ranges at their edges, each with a trail byte that reads as ASCII alone:
        // a pair takes its trail byte, a byte outside the ranges leaves it to be read on its own.
        DecodeCase{"FirstLead", "\x81\x40", "　"},
        DecodeCase{"LastLeadOfTheFirstRange", "\x9f\x41", "\uFFFD"},
        DecodeCase{"AfterTheFirstRange", "\xa0\x41", "\uFFFDA"},
        DecodeCase{"FirstLeadOfTheSecondRange", "\xe0\x41", "\uFFFD"},
        DecodeCase{"LastLead", "\xfc\x41", "\uFFFD"},
        DecodeCase{"AfterTheLastLead", "\xfd\x41", "\uFFFDA"},
        DecodeCase{"NulAndControls", std::string("\0\x1a\r\n", 4), std::string("\0\x1a\r\n", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
