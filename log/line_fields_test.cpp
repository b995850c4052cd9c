/*
 * Tests the field searches in two steps. A table of chosen lines states the expected fields
 * outright, with Shift_JIS text mostly spelled as byte escapes. A random test then cuts lines into
 * small pieces and compares FieldScanner with parse_fields, so a mistake common to both could show
 * only in the table.
 */
#include "log/line_fields.h"

#include <gtest/gtest.h>

#include <random>

#include "log/score_line.h"
#include "tests/shift_jis.h"

namespace {

// Used twice in the table, as written and converted to UTF-8, so those two cases differ in
// encoding alone.
const std::string D_LOSES_TO_I_3 = format_score_line(3, Own{'d'}, Opponent{'i'}, Outcome::loss);

struct FieldCase {
  const char* name;
  std::string line;
  Own own;
  Opponent opponent;
  Outcome outcome;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
  // struct's bytes.
  friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

class ParseField : public testing::TestWithParam<FieldCase> {};

TEST_P(ParseField, FindsEachFieldByByteSearch) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(parse_field<FieldKind::own>(c.line), c.own);
  EXPECT_EQ(parse_field<FieldKind::opponent>(c.line), c.opponent);
  EXPECT_EQ(parse_field<FieldKind::result>(c.line), c.outcome);
}

// The NUL case passes its length, 16, because a string built from the literal alone would stop at
// the NUL in front.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseField,
    testing::Values(
        FieldCase{"WrittenByTheProgram", D_LOSES_TO_I_3, Own{'d'}, Opponent{'i'}, Outcome::loss},
        FieldCase{"SixDigitNumber",
                  format_score_line(123456, Own{'e'}, Opponent{'k'}, Outcome::win), Own{'e'},
                  Opponent{'k'}, Outcome::win},
        FieldCase{"SameCharacterOnBothSides",
                  format_score_line(1, Own{'h'}, Opponent{'h'}, Outcome::win), Own{'h'},
                  Opponent{'h'}, Outcome::win},
        FieldCase{"Blank", "\n", Own::no_name, Opponent::none, Outcome::none},
        FieldCase{"NoVs", "\x97\xec\x96\xb2 \x96\x82\x97\x9d\x8d\xb9 \x8f\x9f\n", Own{'a'},
                  Opponent::none, Outcome::win},
        // A hand-typed "s" before " vs " ends the own part there, before the name.
        FieldCase{"HandEditedSBeforeVs",
                  "s \x97\xec\x96\xb2 vs \x96\x82\x97\x9d\x8d\xb9 \x95\x89\n", Own::no_name,
                  Opponent{'b'}, Outcome::loss},
        FieldCase{"VAloneDoesNotStartTheOpponent", "\x97\xec\x96\xb2 v \x96\x82\x97\x9d\x8d\xb9\n",
                  Own{'a'}, Opponent::none, Outcome::none},
        // 咲夜 comes first in the text, 霊夢 first in the roster.
        FieldCase{"TwoNamesInOnePart", "\x8d\xe7\x96\xe9\x97\xec\x96\xb2 vs \x8e\x87 \x8f\x9f\n",
                  Own{'a'}, Opponent{'i'}, Outcome::win},
        FieldCase{"WinIsLookedForFirst", "vs \x8e\x87 \x95\x89\x8f\x9f\n", Own::no_name,
                  Opponent{'i'}, Outcome::win},
        FieldCase{"ConvertedToUtf8", utf8_from_shift_jis(D_LOSES_TO_I_3), Own{'d'}, Opponent{'i'},
                  Outcome::loss},
        FieldCase{"NulBytesAreOrdinary",
                  std::string("\0\x97\xec\x96\xb2 vs \0\x8e\x87 \x95\x89\n", 16), Own{'a'},
                  Opponent{'i'}, Outcome::loss}));

// A line fed in pieces, cut anywhere, gives the fields of the whole line.
TEST(FieldScanner, AgreesWithTheWholeLineWhereverItIsCut) {
  // The fixed seed repeats the same lines on every run, so a failure can be reproduced.
  std::mt19937 random(11);
  // Drawn from byte by byte, so names and outcomes mostly go in as fragments. The length 6 keeps
  // the bytes behind the NUL.
  const std::string alphabet =
      std::string("vs \0\n5", 6) + "\x8f\x9f\x95\x89" + std::string(code_to_name(Own{'a'})) +
      std::string(code_to_name(Own{'e'})) + std::string(code_to_name(Own{'i'})) +
      std::string(code_to_name(Own{'b'})) + std::string(WIN.utf8) + std::string(LOSS.utf8) +
      std::string(ROSTER[4].utf8) + std::string(ROSTER[6].utf8) + as_chars(u8"率菟蕉");
  // Rounds take turns: a written line, one converted to UTF-8, and an empty one filled by the
  // insertions alone. The differing moduli vary the pairs: round 12 takes indices 1 and 5.
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    if (round % 3 == 0)
      line = format_score_line(round, code_of_index<Own>(round % 11),
                               code_of_index<Opponent>(round % 7), Outcome::win);
    if (round % 3 == 1) {
      line = utf8_from_shift_jis(format_score_line(round, code_of_index<Own>(round % 5),
                                                   code_of_index<Opponent>(round % 11),
                                                   Outcome::loss));
    }
    const int extra = static_cast<int>(random() % 40);
    for (int i = 0; i < extra; ++i) {
      // The + 1 allows insertion at the end and avoids a modulo by zero on an empty line.
      line.insert(line.begin() + static_cast<long>(random() % (line.size() + 1)),
                  alphabet[random() % alphabet.size()]);
    }
    FieldScanner scanner;
    for (std::size_t at = 0; at < line.size();) {
      // Sizes run from 0 to 5, so empty pieces are fed too, though not as the last: `at` is still
      // short of the end here.
      const std::size_t piece = std::min<std::size_t>(line.size() - at, random() % 6);
      scan_piece(scanner, std::string_view(line).substr(at, piece), at + piece == line.size());
      at += piece;
    }
    ASSERT_EQ(scanned_fields(scanner), parse_fields(line)) << line;
  }
}

}  // namespace
