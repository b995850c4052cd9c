// Characters and outcomes as players type them, read alike by the command line and the app.
#include "words/typed_words.h"

#include <gtest/gtest.h>

#include <string>

#include "log/roster.h"

namespace {

TEST(TypedWords, ACharacterIsItsLetterInEitherCaseOrItsNameInEitherEncoding) {
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    const auto letter = static_cast<CharacterCode>(FIRST_CHARACTER + i);
    const std::string capital(1, static_cast<char>(letter - 'a' + 'A'));
    SCOPED_TRACE(std::string(1, letter));
    EXPECT_EQ(parse_character(std::string(1, letter)), letter);
    EXPECT_EQ(parse_character(capital), letter);
    EXPECT_EQ(parse_character(roster_name(i, Encoding::utf8)), letter);
    EXPECT_EQ(parse_character(roster_name(i, Encoding::shift_jis)), letter);
  }
  for (std::string_view typed : {"", "l", "L", "ab", "a ", "1", "?"}) {
    EXPECT_EQ(parse_character(typed), NO_NAME) << '"' << typed << '"';
  }
}

TEST(TypedWords, AnOutcomeIsOneOfItsWordsInAnyLetterCase) {
  struct Case {
    std::string_view typed;
    std::optional<OutcomeCode> outcome;
  };
  const Case cases[] = {
      {"win", WIN_CODE},   {"WIN", WIN_CODE},      {"W", WIN_CODE},        {"Won", WIN_CODE},
      {"1", WIN_CODE},     {"勝", WIN_CODE},       {"勝ち", WIN_CODE},     {"loss", LOSS_CODE},
      {"L", LOSS_CODE},    {"Lose", LOSS_CODE},    {"LOST", LOSS_CODE},    {"2", LOSS_CODE},
      {"負", LOSS_CODE},   {"負け", LOSS_CODE},    {"", std::nullopt},     {"wins", std::nullopt},
      {"3", std::nullopt}, {"draw", std::nullopt}, {"勝負", std::nullopt}, {"w ", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_outcome(c.typed), c.outcome) << '"' << c.typed << '"';
  }
}

}  // namespace
