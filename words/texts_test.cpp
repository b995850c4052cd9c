// Every text the program shows or stores, against iconv's code page 932 of its readable form:
// each is written once, and both its forms come from that one literal.
#include "words/texts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <utility>

#include "log/roster.h"
#include "log/score_line.h"
#include "tests/shift_jis.h"
#include "words/report_words.h"

namespace {

// One text to check, along with the name it is reported under.
struct TextCase {
  const char* name;
  TextForms text;
  // GoogleTest finds this by argument-dependent lookup and prints the constant's name. Without it
  // a failure would show the parameter as raw bytes.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

// Has no state of its own: it ties the one check below to the lists of constants that instantiate
// it.
class Texts : public testing::TestWithParam<TextCase> {};

// Checks both directions. The readable form converted by iconv must give the stored bytes, and
// those bytes decoded must give the readable form again, so a character that converts one way but
// comes back as another fails too.
TEST_P(Texts, AreCodePage932OfTheirReadableForm) {
  const TextForms& text = GetParam().text;
  const std::optional<std::string> expected = cp932_from_utf8(text.utf8);
  // Has to end the test here, since the next line dereferences the result.
  ASSERT_TRUE(expected) << "iconv cannot convert it";
  EXPECT_EQ(text.shift_jis, *expected);
  EXPECT_EQ(utf8_from_shift_jis(text.shift_jis), text.utf8);
}

// Takes name and value from the same spelling, so a failure can't name the wrong constant:
// TEXT(ROSTER[3]) is reported as "ROSTER[3]".
#define TEXT(constant) \
  TextCase { #constant, constant }

// GoogleTest doesn't accept brackets or colons in a parameter's name, so everything but letters
// and digits is dropped: "ROSTER[10]" becomes "ROSTER10" and "score_line::MATCH_SUFFIX" becomes
// "scorelineMATCHSUFFIX". Names must stay unique within one instantiation, so two constants there
// may not differ in punctuation alone.
std::string case_name(const testing::TestParamInfo<TextCase>& info) {
  std::string name;
  for (char c : std::string_view(info.param.name)) {
    // The cast matters where char is signed: isalnum is undefined for negative values other than
    // EOF.
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

// A constant is checked by being listed by hand in one of these instantiations.
INSTANTIATE_TEST_SUITE_P(Menus, Texts,
                         testing::Values(TEXT(MAIN_MENU), TEXT(FAREWELL), TEXT(CANNOT_OPEN),
                                         TEXT(PRESS_ENTER), TEXT(CHOOSE_OWN), TEXT(ROSTER_MENU),
                                         TEXT(GOING_BACK), TEXT(RECORD_HEADER), TEXT(OWN_KEYS),
                                         TEXT(CHOOSE_OPPONENT), TEXT(OPPONENT_KEYS),
                                         TEXT(CHOOSE_OUTCOME), TEXT(OUTCOME_MENU), TEXT(CANCELLED),
                                         TEXT(NOT_RECORDED), TEXT(RATE_HEADER),
                                         TEXT(SELECTION_KEYS), TEXT(ASK_COUNT), TEXT(ODD_VALUE),
                                         TEXT(CANNOT_READ), TEXT(CANNOT_OPEN_UTF16)),
                         case_name);

// The roster is written out index by index because the macro names a case by its spelling; a loop
// variable would give every character the same name.
INSTANTIATE_TEST_SUITE_P(ReportAndLog, Texts,
                         testing::Values(TEXT(REPORT_HEADER), TEXT(REPORT_RATE),
                                         TEXT(score_line::MATCH_SUFFIX), TEXT(WIN), TEXT(LOSS),
                                         TEXT(ROSTER[0]), TEXT(ROSTER[1]), TEXT(ROSTER[2]),
                                         TEXT(ROSTER[3]), TEXT(ROSTER[4]), TEXT(ROSTER[5]),
                                         TEXT(ROSTER[6]), TEXT(ROSTER[7]), TEXT(ROSTER[8]),
                                         TEXT(ROSTER[9]), TEXT(ROSTER[10])),
                         case_name);

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Texts,
    testing::Values(
        TEXT(HELP), TEXT(SEE_HELP), TEXT(UNKNOWN_COMMAND), TEXT(UNKNOWN_OPTION),
        TEXT(MISSING_VALUE), TEXT(BAD_CHARACTER), TEXT(BAD_SELECTION), TEXT(BAD_COUNT),
        TEXT(BAD_OUTCOME), TEXT(BAD_FORMAT), TEXT(EXTRA_ARGUMENT), TEXT(MISSING_RECORD_ARGUMENTS),
        TEXT(MISSING_SHELL), TEXT(BAD_COLOUR), TEXT(BAD_SHELL), TEXT(DID_YOU_MEAN),
        TEXT(HTML_TO_TERMINAL), TEXT(WIN_WORD_LONG), TEXT(LOSS_WORD_LONG), TEXT(NO_LOG),
        TEXT(CANNOT_OPEN_NAMED), TEXT(OPEN_FAILED), TEXT(LOG_IN_UTF16), TEXT(READ_FAILED),
        TEXT(WRITE_FAILED), TEXT(PAGE_NOT_WRITTEN), TEXT(UNDO_EMPTY), TEXT(UNDO_NOT_MATCH),
        TEXT(UNDO_HIDDEN), TEXT(UNDO_CHANGED), TEXT(UNDO_NO_TERMINAL), TEXT(UNDO_ASK),
        TEXT(UNDO_KEPT), TEXT(UNDO_DONE), TEXT(UNDO_LOG_GONE), TEXT(UNDO_READ_ONLY),
        TEXT(UNDO_NOT_CUT), TEXT(UNDO_NOT_DURABLE), TEXT(UNDO_UNSURE), TEXT(OUTPUT_IS_LOG),
        TEXT(OUTPUT_INTO_LOG), TEXT(OUTPUT_CUT), TEXT(RECORDED_NOT_SHOWN), TEXT(UNDONE_NOT_SHOWN)),
    case_name);

// The page's own words have no place here: they are plain UTF-8 views, without a Shift_JIS form to
// compare.
INSTANTIATE_TEST_SUITE_P(
    ReportForms, Texts,
    testing::Values(TEXT(TEXT_ALL), TEXT(WINDOW_HEAD), TEXT(TEXT_OPPONENT), TEXT(TEXT_LOSSES),
                    TEXT(TEXT_CURRENT), TEXT(TEXT_LONGEST_WIN), TEXT(TEXT_LONGEST_LOSS),
                    TEXT(TEXT_TOTAL), TEXT(TEXT_UNMET), TEXT(TEXT_WIN_RUN), TEXT(TEXT_LOSS_RUN),
                    TEXT(MATRIX_OWN_VS), TEXT(MATRIX_NO_MATCHES), TEXT(TEXT_INTERVAL),
                    TEXT(TEXT_BEST), TEXT(TEXT_WORST), TEXT(TEXT_BEST_RULE), TEXT(TEXT_WORST_RULE),
                    TEXT(TEXT_NONE), TEXT(TEXT_FORM), TEXT(TEXT_WIN_MARK), TEXT(TEXT_LOSS_MARK),
                    TEXT(TEXT_LATEST_OPPONENT), TEXT(WINDOW_WHOLE_LOG), TEXT(WINDOW_LATEST),
                    TEXT(WINDOW_MATCHES), TEXT(WINDOW_THROUGH), TEXT(WINDOW_LINE_NUMBER),
                    TEXT(WINDOW_ONWARDS), TEXT(WINDOW_UP_TO), TEXT(WINDOW_OF), TEXT(WINDOW_AMONG)),
    case_name);

// The menus and the help spell the roster out in their own layout, which the transcripts keep;
// each must still name every character of the roster, by its letter, in roster order.
TEST(Texts, ListTheRosterByLetterInOrder) {
  for (const auto& [name, text] :
       {std::pair{"ROSTER_MENU", ROSTER_MENU}, std::pair{"HELP", HELP}}) {
    // Where the next search begins. It moves past each entry found, which is what enforces the
    // order, and starts again at 0 for each text.
    std::size_t after = 0;
    for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
      // Letter, colon and name together, as "c:咲夜" for i = 2, so a name standing elsewhere in the
      // text without its letter doesn't count.
      const std::string entry = std::string(1, static_cast<char>(FIRST_CHARACTER + i)) + ":" +
                                std::string(roster_name(i, Encoding::utf8));
      const std::size_t at = text.utf8.find(entry, after);
      // Going on after a miss would wrap the position: npos plus the 8 bytes of "c:咲夜" is 7, and
      // the next search would start near the beginning, with the order no longer checked.
      ASSERT_NE(at, std::string_view::npos) << name << " lacks " << entry << " in its place";
      after = at + entry.size();
    }
  }
}

}  // namespace
