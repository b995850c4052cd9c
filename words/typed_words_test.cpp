// Characters and outcomes as players type them, read alike by the command line and the app.
#include "words/typed_words.h"

#include <gtest/gtest.h>

#include <string>

#include "log/roster.h"

namespace {

// Walks the roster by index and expects index i to give the letter FIRST_CHARACTER + i, so the
// order of the names and the order of the letters are checked together.
TEST(TypedWords, ACharacterIsItsLetterInEitherCaseOrItsNameInEitherEncoding) {
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    const auto letter = static_cast<char>(FIRST_CHARACTER + i);
    const std::string capital(1, static_cast<char>(letter - 'a' + 'A'));
    // Names the letter in a failure message, as the four expectations below look the same for each
    // turn of the loop.
    SCOPED_TRACE(std::string(1, letter));
    EXPECT_EQ(parse_character<Own>(std::string(1, letter)), Own{letter});
    EXPECT_EQ(parse_character<Own>(capital), Own{letter});
    EXPECT_EQ(parse_character<Own>(roster_name(i, Encoding::utf8)), Own{letter});
    EXPECT_EQ(parse_character<Own>(roster_name(i, Encoding::shift_jis)), Own{letter});
  }
  // The letter l is no character, though parse_outcome reads it as a loss. "a " shows that a
  // trailing space is not trimmed.
  for (std::string_view typed : {"", "l", "L", "ab", "a ", "1", "?"}) {
    EXPECT_EQ(parse_character<Own>(typed), Own::no_name) << '"' << typed << '"';
  }
}

// The rows without an outcome include near misses: "wins" extends a known word, and 勝負 joins a
// winning and a losing word, yet neither equals a whole word.
TEST(TypedWords, AnOutcomeIsOneOfItsWordsInAnyLetterCase) {
  struct Case {
    std::string_view typed;
    std::optional<Outcome> outcome;
  };
  const Case cases[] = {
      {"win", Outcome::win},   {"WIN", Outcome::win},   {"W", Outcome::win},
      {"Won", Outcome::win},   {"1", Outcome::win},     {"勝", Outcome::win},
      {"勝ち", Outcome::win},  {"loss", Outcome::loss}, {"L", Outcome::loss},
      {"Lose", Outcome::loss}, {"LOST", Outcome::loss}, {"2", Outcome::loss},
      {"負", Outcome::loss},   {"負け", Outcome::loss}, {"", std::nullopt},
      {"wins", std::nullopt},  {"3", std::nullopt},     {"draw", std::nullopt},
      {"勝負", std::nullopt},  {"w ", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_outcome(c.typed), c.outcome) << '"' << c.typed << '"';
  }
}

}  // namespace
