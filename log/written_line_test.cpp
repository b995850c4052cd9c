/*
 * Checks the parser that works by byte position against the general byte searches, which serve as
 * the yardstick. Lines come from format_score_line, so the tests follow the writer's real layout,
 * and are then parsed whole, with one byte changed, or misshapen. The last test joins lines into a
 * stored block and checks where the bulk reader stops.
 */
#include "log/written_line.h"

#include <gtest/gtest.h>

#include <string>

#include "log/score_reader.h"
#include "log/text_mode.h"

namespace {

LineFields searched(std::string_view line) {
  return {static_cast<char>(parse_field(FieldKind::own, line)),
          static_cast<char>(parse_field(FieldKind::opponent, line)),
          static_cast<char>(parse_field(FieldKind::result, line))};
}

// A field left at NO_FIELD shows as '0' instead of putting a NUL into the string, so a line with
// no fields at all shows as "000".
std::string show(const LineFields& f) {
  return {f.own ? f.own : '0', f.opponent ? f.opponent : '0', f.result ? f.result : '0'};
}

TEST(WrittenLine, EveryWrittenLineIsTakenApartByPosition) {
  for (char own = 'a'; own <= 'k'; ++own) {
    for (char opponent = 'a'; opponent <= 'k'; ++opponent) {
      for (char outcome : {WIN_CODE, LOSS_CODE}) {
        // 99999 and 100000 straddle the step from five digits to six, where the number field
        // widens. Thirteen digits make is_number_field check blocks at 0, 4 and 8, then the last
        // four bytes from 9, overlapping.
        for (std::int64_t number : {1LL, 99999LL, 100000LL, 1234567890123LL}) {
          std::string body = format_score_line(number, own, opponent, outcome);
          body.pop_back();
          const LineFields fields = parse_written_line(body);
          EXPECT_EQ(show(fields), std::string({own, opponent, outcome})) << body;
          EXPECT_EQ(fields, searched(body));
        }
      }
    }
  }
}

// Any change to a written line either keeps it in the shape, with the same fields the searches
// find, or sends it to the searches. Every byte position gets every byte value that matters to
// the searches or the shape.
TEST(WrittenLine, AnyChangedByteGivesWhatTheSearchesGive) {
  // The explicit length keeps the leading NUL from ending the string. '?' (0x3F) is the last byte
  // in_number_range accepts, '@' (0x40) the first it refuses.
  const std::string bytes = std::string("\0\r\n\x1a vs09!?@\x40\x7f\x80\xff", 17) +
                            "\x8f\x9f\x95\x89\x81\x83\x97\x96\xe4";
  for (const auto& [own, opponent, outcome] :
       {std::tuple{'a', 'f', '1'}, {'e', 'i', '2'}, {'c', 'k', '2'}, {'d', 'g', '1'}}) {
    const std::string line = format_score_line(42, own, opponent, outcome);
    for (std::size_t at = 0; at + 1 < line.size(); ++at) {
      for (char b : bytes) {
        std::string changed = line;
        changed[at] = b;
        const LineFields fast = parse_fields(changed);
        ASSERT_EQ(show(fast), show(searched(changed))) << "byte " << at << " = " << int(b);
        const LineFields written = parse_written_line(std::string_view(changed).substr(0, 38));
        // A changed line can still pass, as when '9' replaces a digit of the number.
        if (written.own != NO_FIELD) {
          ASSERT_EQ(show(written), show(searched(changed))) << "byte " << at;
        }
      }
    }
  }
}

TEST(WrittenLine, OtherTextIsNotTakenByPosition) {
  const std::string written = format_score_line(7, 'b', 'c', '1');
  const std::string body = written.substr(0, written.size() - 1);
  EXPECT_EQ(show(parse_written_line(body)), "bc1");
  EXPECT_EQ(show(parse_written_line(" " + body)), "bc1");  // a wider number field
  const std::string marisa(code_to_name('b'));
  // The own field spans bytes 10 to 19, so the length stays right and only the alignment is wrong.
  const std::string own_left_aligned = body.substr(0, 10) + marisa + "    " + body.substr(20);
  for (const std::string& other :
       {std::string(""), body.substr(1), body + " ", std::string(body.size(), ' '),
        own_left_aligned, body.substr(0, 20) + "-vs-" + body.substr(24)}) {
    EXPECT_EQ(parse_written_line(other).own, NO_FIELD) << other;
  }
}

TEST(WrittenLine, TakesStoredLinesUpToTheFirstOtherOne) {
  std::string stored;
  // The numbers 50000, 100000 and 150000 make the second line one byte longer, so the length
  // guessed from the first fails and must be measured again.
  for (int i = 1; i <= 3; ++i) stored += to_file_text(format_score_line(i * 50000, 'a', 'b', '2'));
  const std::size_t written = stored.size();
  stored += "hand edited\r\n" + to_file_text(format_score_line(4, 'a', 'b', '1'));
  int taken = 0;
  // The well-formed line after the edited one must stay untaken, since only leading lines count.
  EXPECT_EQ(take_written_lines(stored,
                               [&](const LineFields& f) {
                                 EXPECT_EQ(show(f), "ab2");
                                 ++taken;
                               }),
            written);
  EXPECT_EQ(taken, 3);
  // A line cut short by the end of the block waits for the general reader.
  const std::string cut = to_file_text(format_score_line(5, 'a', 'b', '1'));
  // Only the final LF is missing here.
  EXPECT_EQ(take_written_lines(cut.substr(0, cut.size() - 1), [](const LineFields&) {}), 0u);
  // LF alone is not the stored line end: CR LF is.
  EXPECT_EQ(take_written_lines(format_score_line(5, 'a', 'b', '1'), [](const LineFields&) {}), 0u);
}

}  // namespace
