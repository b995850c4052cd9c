#include "log/line_fields.h"

#include <gtest/gtest.h>

#include <random>

#include "log/score_line.h"
#include "tests/shift_jis.h"

namespace {

const std::string D_LOSES_TO_I_3 = format_score_line(3, 'd', 'i', '2');

struct FieldCase {
  const char* name;
  std::string line;
  char own;
  char opponent;
  char outcome;
  friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

class ParseField : public testing::TestWithParam<FieldCase> {};

TEST_P(ParseField, FindsEachFieldByByteSearch) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(parse_field(FieldKind::own, c.line), c.own);
  EXPECT_EQ(parse_field(FieldKind::opponent, c.line), c.opponent);
  EXPECT_EQ(parse_field(FieldKind::result, c.line), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseField,
    testing::Values(
        FieldCase{"WrittenByTheProgram", D_LOSES_TO_I_3, 'd', 'i', '2'},
        FieldCase{"SixDigitNumber", format_score_line(123456, 'e', 'k', '1'), 'e', 'k', '1'},
        FieldCase{"SameCharacterOnBothSides", format_score_line(1, 'h', 'h', '1'), 'h', 'h', '1'},
        FieldCase{"Blank", "\n", NO_NAME, NO_FIELD, NO_FIELD},
        FieldCase{"NoVs", "\x97\xec\x96\xb2 \x96\x82\x97\x9d\x8d\xb9 \x8f\x9f\n", 'a', NO_FIELD,
                  '1'},
        // A hand-typed "s" before " vs " ends the own part there, before the name.
        FieldCase{"HandEditedSBeforeVs",
                  "s \x97\xec\x96\xb2 vs \x96\x82\x97\x9d\x8d\xb9 \x95\x89\n", NO_NAME, 'b', '2'},
        FieldCase{"VAloneDoesNotStartTheOpponent", "\x97\xec\x96\xb2 v \x96\x82\x97\x9d\x8d\xb9\n",
                  'a', NO_FIELD, NO_FIELD},
        // 咲夜 comes first in the text, 霊夢 first in the roster.
        FieldCase{"TwoNamesInOnePart", "\x8d\xe7\x96\xe9\x97\xec\x96\xb2 vs \x8e\x87 \x8f\x9f\n",
                  'a', 'i', '1'},
        FieldCase{"WinIsLookedForFirst", "vs \x8e\x87 \x95\x89\x8f\x9f\n", NO_NAME, 'i', '1'},
        FieldCase{"ConvertedToUtf8", utf8_from_shift_jis(D_LOSES_TO_I_3), 'd', 'i', '2'},
        FieldCase{"NulBytesAreOrdinary",
                  std::string("\0\x97\xec\x96\xb2 vs \0\x8e\x87 \x95\x89\n", 16), 'a', 'i', '2'}));

// A line fed in pieces, cut anywhere, gives the fields of the whole line.
TEST(FieldScanner, AgreesWithTheWholeLineWhereverItIsCut) {
  std::mt19937 random(11);
  const std::string alphabet =
      std::string("vs \0\n5", 6) + "\x8f\x9f\x95\x89" + std::string(code_to_name('a')) +
      std::string(code_to_name('e')) + std::string(code_to_name('i')) +
      std::string(code_to_name('b')) + std::string(WIN.utf8) + std::string(LOSS.utf8) +
      std::string(ROSTER[4].utf8) + std::string(ROSTER[6].utf8) + as_chars(u8"率菟蕉");
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    if (round % 3 == 0) line = format_score_line(round, 'a' + round % 11, 'a' + round % 7, '1');
    if (round % 3 == 1) {
      line = utf8_from_shift_jis(format_score_line(round, 'a' + round % 5, 'a' + round % 11, '2'));
    }
    const int extra = static_cast<int>(random() % 40);
    for (int i = 0; i < extra; ++i) {
      line.insert(line.begin() + static_cast<long>(random() % (line.size() + 1)),
                  alphabet[random() % alphabet.size()]);
    }
    FieldScanner scanner;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t piece = std::min<std::size_t>(line.size() - at, random() % 6);
      scan_piece(scanner, std::string_view(line).substr(at, piece), at + piece == line.size());
      at += piece;
    }
    ASSERT_EQ(scanned_fields(scanner), parse_fields(line)) << line;
  }
}

}  // namespace
