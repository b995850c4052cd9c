/*
 * Checks the parsers at the edges of what they accept, and date_text for its zero padding.
 * Rejected texts run in one loop per parser, which streams the text into the failure message.
 */
#include "words/typed_dates.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseTypedDate, TakesADayTheCalendarHas) {
  EXPECT_EQ(parse_typed_date("2026-12-25"), (CivilDate{2026, 12, 25}));
  EXPECT_EQ(parse_typed_date("2024-02-29"), (CivilDate{2024, 2, 29}));
  // 2026/12/25 has the right length and fails on its separators; the full-width digits take three
  // bytes each in UTF-8, so that text fails on length.
  for (const char* wrong :
       {"2025-02-29", "2026-13-01", "2026-00-10", "2026-12-32", "2026-12-00", "2026-1-05",
        "26-12-25", "2026/12/25", "2026-12-25T00", " 2026-12-25", "２０２６-12-25", "", "today"}) {
    EXPECT_EQ(parse_typed_date(wrong), std::nullopt) << wrong;
  }
  EXPECT_EQ(date_text({2026, 1, 5}), "2026-01-05");
}

TEST(ParseDuration, AddsHoursMinutesAndSeconds) {
  EXPECT_EQ(parse_duration("3h"), 3 * 3600);
  EXPECT_EQ(parse_duration("90m"), 90 * 60);
  EXPECT_EQ(parse_duration("1h30m"), 5400);
  EXPECT_EQ(parse_duration("45s"), 45);
  EXPECT_EQ(parse_duration("30m1h"), 5400);
  EXPECT_EQ(parse_duration("720h"), LONGEST_GAP);
  // 721h is 2595600 seconds, an hour over the limit; 3hh fails on its second h, which has no
  // number.
  for (const char* wrong : {"", "3", "h", "0h", "0m0s", "3x", "3H", "1.5h", "-1h", "721h",
                            "99999999999999999999h", "3 h", "3hh"}) {
    EXPECT_EQ(parse_duration(wrong), std::nullopt) << wrong;
  }
}

}  // namespace
