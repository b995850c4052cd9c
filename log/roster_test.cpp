/*
 * Checks the roster's look-ups both ways, from a code to its Shift_JIS name and from text to an
 * own code, against tables of cases. Loops over the whole roster then test what those look-ups and
 * the line layout rest on: the length of the names, and that a search for one name or outcome
 * cannot hit inside another.
 */
#include "log/roster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NameCase {
  char code;
  std::string bytes;
  // Prints the code, since the Shift_JIS bytes would be unreadable in a failure message.
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.code; }
};

class CodeToName : public testing::TestWithParam<NameCase> {};

TEST_P(CodeToName, GivesTheShiftJisName) {
  const char code = GetParam().code;
  // Letters go through Own and the rest through Outcome: 'a' is a character, '1' and '2' are not.
  EXPECT_EQ(is_character(code) ? code_to_name(Own{code}) : code_to_name(Outcome{code}),
            GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Roster, CodeToName,
    testing::Values(NameCase{'a', "\x97\xec\x96\xb2"}, NameCase{'b', "\x96\x82\x97\x9d\x8d\xb9"},
                    NameCase{'c', "\x8d\xe7\x96\xe9"}, NameCase{'d', "\x83\x41\x83\x8a\x83\x58"},
                    NameCase{'e', "\x83\x70\x83\x60\x83\x85\x83\x8a\x81\x5b"},
                    NameCase{'f', "\x97\x64\x96\xb2"},
                    NameCase{'g', "\x83\x8c\x83\x7e\x83\x8a\x83\x41"},
                    NameCase{'h', "\x97\x48\x81\x58\x8e\x71"}, NameCase{'i', "\x8e\x87"},
                    NameCase{'j', "\xe4\xc2\x8d\x81"}, NameCase{'k', "\x94\xfc\x97\xe9"},
                    NameCase{'1', "\x8f\x9f"}, NameCase{'2', "\x95\x89"}));

// The own name is right-aligned by subtracting its size from a width of ten, so an eleven-byte
// name would start one byte before its field.
TEST(Roster, NoNameIsLongerThanTheLayoutAllows) {
  std::size_t longest = 0;
  for (char c = FIRST_CHARACTER; c <= LAST_CHARACTER; ++c) {
    longest = std::max(longest, code_to_name(Own{c}).size());
  }
  // Equality, not a bound: the constant must be exact. The longest is 'e', five characters of two
  // bytes each, so 10.
  EXPECT_EQ(longest, LONGEST_SHIFT_JIS_NAME_BYTES);
  EXPECT_EQ(code_to_name(Own{'i'}).size(), 2u);
}

// Names are found by searching for their bytes, so a name inside another would be reported where
// only the longer one stands.
TEST(Roster, NoNameHoldsAnotherNameOrAnOutcome) {
  for (char a = FIRST_CHARACTER; a <= LAST_CHARACTER; ++a) {
    const std::string_view name = code_to_name(Own{a});
    EXPECT_EQ(name.find(WIN_NAME), std::string_view::npos) << a;
    EXPECT_EQ(name.find(LOSS_NAME), std::string_view::npos) << a;
    for (char b = FIRST_CHARACTER; b <= LAST_CHARACTER; ++b) {
      // Each name contains itself, at position 0.
      if (a == b) continue;
      EXPECT_EQ(name.find(code_to_name(Opponent{b})), std::string_view::npos) << a << b;
    }
  }
}

// A log an editor converted to UTF-8 is read as well as a Shift_JIS one, which is safe only while
// no name or outcome, in either encoding, lies inside another in the other.
TEST(Roster, NoTextInOneEncodingLiesInsideAnotherInTheOther) {
  std::vector<TextForms> texts(ROSTER.begin(), ROSTER.end());
  texts.push_back(WIN);
  texts.push_back(LOSS);
  for (std::size_t a = 0; a < texts.size(); ++a) {
    for (std::size_t b = 0; b < texts.size(); ++b) {
      // The two mixed searches run for a == b too, since a text's own two forms must also stay
      // apart.
      EXPECT_EQ(texts[b].utf8.find(texts[a].shift_jis), std::string_view::npos) << a << " " << b;
      EXPECT_EQ(texts[b].shift_jis.find(texts[a].utf8), std::string_view::npos) << a << " " << b;
      if (a != b) {
        EXPECT_EQ(texts[b].utf8.find(texts[a].utf8), std::string_view::npos) << a << b;
      }
    }
  }
}

struct SearchCase {
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  // A std::string, so that text can go on behind a NUL byte.
  std::string text;
  Own code;
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

class NameToCode : public testing::TestWithParam<SearchCase> {};

TEST_P(NameToCode, FindsTheFirstNameInRosterOrder) {
  EXPECT_EQ(name_to_code<Own>(GetParam().text), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Search, NameToCode,
    testing::Values(
        SearchCase{"EachNameAlone", "\x8e\x87", Own{'i'}},
        SearchCase{"NameInsidePadding", "   \x94\xfc\x97\xe9   \x8f\x9f\n", Own{'k'}},
        // 咲夜 before 霊夢 in the text, yet 霊夢 comes first in the roster.
        SearchCase{"RosterOrderNotTextOrder", "\x8d\xe7\x96\xe9 vs \x97\xec\x96\xb2", Own{'a'}},
        SearchCase{"NameAfterANulByte", std::string("x\0\x8e\x87", 4), Own{'i'}},
        SearchCase{"BrokenName", "\x97\xec \x96\xb2", Own::no_name},
        SearchCase{"NoName", "vs  \x8f\x9f", Own::no_name}, SearchCase{"Empty", "", Own::no_name},
        SearchCase{"NameInUtf8", "x " + std::string(ROSTER[9].utf8), Own{'j'}},
        // 美鈴 in Shift_JIS, 咲夜 in UTF-8: still the first in roster order.
        SearchCase{"BothEncodings", std::string(ROSTER[10].shift_jis) + std::string(ROSTER[2].utf8),
                   Own{'c'}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
