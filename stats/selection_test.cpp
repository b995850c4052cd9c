/*
 * Checks choose_lines, find_sessions and local_day_start against slower, simpler answers. The
 * expected dates come from localtime_r and the expected sessions from rescanning the log for each
 * mark, so the tests share no date or session logic with the code under test. Logs are random but
 * seeded with fixed numbers, so a failing round comes back on the next run. The tests that depend
 * on a calendar make a ZoneForTest before they work out a local date, since both sides of a
 * comparison must read the same zone.
 */
#include "stats/selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "tests/zone_for_test.h"

namespace {

// The local date of `at`, the plain way: the C library's own broken-down time.
CivilDate plain_local_date(std::int64_t at) {
  const auto when = static_cast<std::time_t>(at);
  std::tm local{};
  localtime_r(&when, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 become March 2026.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool before(CivilDate a, CivilDate b) {
  // The tuples compare year first, then month, then day: 28 February comes before 1 March although
  // 28 is more than 1.
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

// Random lines over a few weeks around the change to and from summer time: mostly minutes
// apart, now and then hours or days, some undated, a few against rivals.
LineDates random_dates(std::mt19937& random, std::size_t count, std::int64_t start) {
  LineDates dates;
  dates.rivals = {"相手A", "相手B"};
  std::int64_t at = start;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned kind = random() % 100;
    // Of a hundred draws, 80 step on by 60 to 959 seconds, 15 by 3600 to 23599, and 5 by anything
    // from 0 to 299999, about three and a half days. The time moves on even when the line turns
    // out undated.
    at += kind < 80 ? 60 + random() % 900 : kind < 95 ? 3600 + random() % 20000 : random() % 300000;
    LineDate date;
    if (random() % 10 != 0) {
      date.at = at;
      // An index into `rivals` above: a quarter of the dated lines get 0 or 1, the rest NO_RIVAL.
      date.rival = random() % 4 == 0 ? random() % 2 : NO_RIVAL;
      ++dates.dated;
    }
    dates.lines.push_back(date);
  }
  return dates;
}

constexpr std::int64_t MARCH_2026 = 1772150400;    // 2026-02-27T00:00:00Z
constexpr std::int64_t OCTOBER_2026 = 1792540800;  // 2026-10-21T00:00:00Z

TEST(ChooseLines, TakesTheDaysOfTheLocalCalendar) {
  std::mt19937 random(2026);
  for (const char* zone : {"Asia/Tokyo", "Europe/Berlin", "America/New_York"}) {
    const ZoneForTest in(zone);
    for (const std::int64_t start : {MARCH_2026, OCTOBER_2026}) {
      const LineDates dates = random_dates(random, 3000, start);
      for (int round = 0; round < 20; ++round) {
        const std::int64_t pick = dates.lines[random() % dates.lines.size()].at;
        const std::int64_t other = dates.lines[random() % dates.lines.size()].at;
        // An undated line has no day to use as a bound.
        if (pick == UNDATED || other == UNDATED) continue;
        Selection selection;
        selection.span = DateSpan::days;
        // Ordering the two picks keeps `since` from falling after `until`; both may be the same
        // day.
        CivilDate since = plain_local_date(std::min(pick, other));
        CivilDate until = plain_local_date(std::max(pick, other));
        if (round % 3 != 1) selection.since = since;
        if (round % 3 != 2) selection.until = until;
        const LogWindow window = round % 4 == 3 ? LogWindow{std::nullopt, 200, 2500} : LogWindow{};
        Chosen chosen;
        choose_lines(dates, selection, window, 0, chosen);
        std::int64_t undated = 0;
        for (std::size_t i = 0; i < dates.lines.size(); ++i) {
          const auto n = static_cast<std::int64_t>(i) + 1;
          // Lines count from 1 and both ends of the window belong to it; a missing end leaves that
          // side open.
          const bool in_window = n >= window.from.value_or(1) && n <= window.to.value_or(INT64_MAX);
          const LineDate& d = dates.lines[i];
          bool want = in_window && d.dated();
          if (want) {
            const CivilDate day = plain_local_date(d.at);
            // Both bounds are whole days and included, so a line is dropped only when its day lies
            // strictly outside them.
            if (selection.since && before(day, since)) want = false;
            if (selection.until && before(until, day)) want = false;
          }
          EXPECT_EQ(chosen.lines.chosen.has(n), want) << zone << " line " << n;
          // Undated lines can't be placed in any span, so they are counted rather than chosen, and
          // only those inside the window.
          undated += in_window && !d.dated();
        }
        EXPECT_EQ(chosen.lines.undated_count, undated);
      }
    }
  }
}

TEST(ChooseLines, TodayAndThisWeekByTheClock) {
  std::mt19937 random(12);
  for (const char* zone : {"Asia/Tokyo", "Europe/Berlin"}) {
    const ZoneForTest in(zone);
    const LineDates dates = random_dates(random, 3000, MARCH_2026);
    for (int round = 0; round < 30; ++round) {
      // Taking the clock from a dated line means today always holds at least that one.
      const std::int64_t now = dates.lines[random() % dates.lines.size()].at;
      if (now == UNDATED) continue;
      const CivilDate today = plain_local_date(now);
      // Back a day at a time to the Monday, by the C library's weekday.
      std::int64_t monday = now;
      // A Monday stops at once and a Sunday goes back to the Monday before it, as tm_wday is 0 for
      // Sunday. A step of 86400 seconds can skip or repeat a day whose clock changes, but in these
      // zones that is a Sunday, so the Monday is not stepped over.
      for (;;) {
        const auto when = static_cast<std::time_t>(monday);
        std::tm local{};
        localtime_r(&when, &local);
        if (local.tm_wday == 1) break;
        monday -= 86400;
      }
      for (const DateSpan span : {DateSpan::today, DateSpan::week}) {
        Selection selection;
        selection.span = span;
        Chosen chosen;
        choose_lines(dates, selection, {}, static_cast<std::time_t>(now), chosen);
        const CivilDate first = span == DateSpan::today ? today : plain_local_date(monday);
        // Asserted before the dereferences below, which need both values.
        ASSERT_TRUE(chosen.made.since && chosen.made.until);
        EXPECT_EQ(*chosen.made.since, first);
        EXPECT_EQ(*chosen.made.until, today);
        for (std::size_t i = 0; i < dates.lines.size(); ++i) {
          const LineDate& d = dates.lines[i];
          const CivilDate day = d.dated() ? plain_local_date(d.at) : CivilDate{};
          // Days are compared, not instants: a line later than `now` on the same day is wanted,
          // one from tomorrow is not.
          const bool want = d.dated() && !before(day, first) && !before(today, day);
          EXPECT_EQ(chosen.lines.chosen.has(static_cast<std::int64_t>(i) + 1), want)
              << zone << " line " << i + 1;
        }
      }
    }
  }
}

// Sessions the plain way: each dated line against the one before it, and each mark at the first
// line in log order recorded after it.
std::vector<Session> plain_sessions(const LineDates& dates, std::int64_t gap) {
  std::vector<bool> split(dates.lines.size(), false);
  std::optional<FactTime> ahead;  // the latest mark that no line was recorded after
  // Each mark searches from the top of the log, in log order rather than by time, and stops at the
  // first line strictly later than it. Several marks may hit the same line and still split it
  // once.
  for (const FactTime& mark : dates.session_marks) {
    bool fired = false;
    for (std::size_t i = 0; i < dates.lines.size(); ++i) {
      if (dates.lines[i].dated() && dates.lines[i].at > mark.at) {
        split[i] = fired = true;
        break;
      }
    }
    // With equal instants the later mark in the list wins, which agrees with find_sessions taking
    // the last of its sorted marks.
    if (!fired && (!ahead || mark.at >= ahead->at)) ahead = mark;
  }
  std::vector<Session> sessions;
  for (std::size_t i = 0; i < dates.lines.size(); ++i) {
    const LineDate& d = dates.lines[i];
    if (!d.dated()) continue;
    const auto n = static_cast<std::int64_t>(i) + 1;
    // The empty test must come first, since back() needs a session. The distance is taken from the
    // previous dated line, not from the session's start: with a gap of 10800, 10799 seconds either
    // way continue the session and 10800 split it.
    if (sessions.empty() || split[i] || std::llabs(d.at - sessions.back().end.at) >= gap) {
      // Pushed with no matches, because the lines below count this one too.
      sessions.push_back({n, n, 0, d.time(), d.time()});
    }
    sessions.back().last_line = n;
    ++sessions.back().matches;
    sessions.back().end = d.time();
  }
  if (ahead) sessions.push_back({0, 0, 0, *ahead, *ahead});
  return sessions;
}

TEST(FindSessions, SplitsAtGapsAndMarks) {
  std::mt19937 random(3);
  for (int round = 0; round < 30; ++round) {
    LineDates dates = random_dates(random, 500, OCTOBER_2026);
    // Now and then the clock set back.
    if (round % 3 == 0) {
      for (int i = 0; i < 5; ++i) {
        LineDate& d = dates.lines[random() % dates.lines.size()];
        // Up to 19999 seconds back, so some setbacks stay under the three-hour gap and others pass
        // it.
        if (d.dated()) d.at -= random() % 20000;
      }
    }
    for (int i = 0; i < static_cast<int>(random() % 6); ++i) {
      const LineDate& d = dates.lines[random() % dates.lines.size()];
      // The mark falls a second before a line's time, on it or a second after. Only the first
      // comes before that line, which tries the strict comparison.
      if (d.dated())
        dates.session_marks.push_back({d.at + static_cast<std::int64_t>(random() % 3) - 1, 0});
    }
    // find_sessions walks the marks with one index and takes the last as the latest, so they must
    // be in ascending order.
    std::sort(dates.session_marks.begin(), dates.session_marks.end(),
              [](const FactTime& a, const FactTime& b) { return a.at < b.at; });
    for (const std::int64_t gap : {DEFAULT_SESSION_GAP, std::int64_t{1200}, std::int64_t{86400}}) {
      EXPECT_EQ(find_sessions(dates, gap), plain_sessions(dates, gap)) << "round " << round;
    }
  }
}

TEST(ChooseLines, TakesTheNthSessionFromTheLastAndARival) {
  std::mt19937 random(5);
  const LineDates dates = random_dates(random, 2000, MARCH_2026);
  const std::vector<Session> sessions = plain_sessions(dates, DEFAULT_SESSION_GAP);
  // With more than three sessions, the first three picks and the oldest session are all different.
  ASSERT_GT(sessions.size(), 3u);
  for (const std::int64_t nth : {std::int64_t{1}, std::int64_t{2}, std::int64_t{3},
                                 static_cast<std::int64_t>(sessions.size()),
                                 static_cast<std::int64_t>(sessions.size()) + 1}) {
    for (const bool with_rival : {false, true}) {
      Selection selection;
      selection.session = nth;
      if (with_rival) selection.rival = "相手B";
      Chosen chosen;
      choose_lines(dates, selection, {}, 0, chosen);
      EXPECT_EQ(chosen.made.sessions, static_cast<std::int64_t>(sessions.size()));
      const bool found = nth <= static_cast<std::int64_t>(sessions.size());
      ASSERT_EQ(chosen.made.session.has_value(), found);
      std::int64_t want = 0;
      if (found) {
        // Counted from the end: of ten sessions, the 1st is index 9 and the 10th index 0.
        const Session& s = sessions[sessions.size() - static_cast<std::size_t>(nth)];
        // The session is the same with a rival chosen: sessions are formed from all dated lines,
        // and the rival only narrows the lines taken from it.
        EXPECT_EQ(*chosen.made.session, s);
        for (std::int64_t n = 1; n <= static_cast<std::int64_t>(dates.lines.size()); ++n) {
          const LineDate& d = dates.lines[static_cast<std::size_t>(n - 1)];
          const bool in =
              d.dated() && n >= s.first_line && n <= s.last_line && (!with_rival || d.rival == 1);
          EXPECT_EQ(chosen.lines.chosen.has(n), in) << n;
          want += in;
        }
      }
      EXPECT_EQ(chosen.lines.count, want);
    }
  }
  // A rival alone leaves no undated line to count; one nobody played chooses nothing.
  Selection selection;
  selection.rival = "相手A";
  Chosen chosen;
  // The window asks for the last five of the rival's own lines, however far back they reach, not
  // for the rival's lines among the last five of the log.
  choose_lines(dates, selection, {5, std::nullopt, std::nullopt}, 0, chosen);
  EXPECT_TRUE(chosen.made.rival_known);
  EXPECT_EQ(chosen.lines.count, 5);
  EXPECT_EQ(chosen.lines.undated_count, 0);
  std::int64_t last_five = 0;
  for (std::size_t i = dates.lines.size(); i-- > 0 && last_five < 5;) {
    if (dates.lines[i].rival == 0) {
      EXPECT_TRUE(chosen.lines.chosen.has(static_cast<std::int64_t>(i) + 1));
      ++last_five;
    }
  }
  selection.rival = "誰か";
  // `chosen` still holds the five lines from before, so this also shows that a call replaces an
  // earlier result.
  choose_lines(dates, selection, {}, 0, chosen);
  EXPECT_FALSE(chosen.made.rival_known);
  EXPECT_EQ(chosen.lines.count, 0);
}

// A midnight that the clock skips: the day starts where the clock lands after the gap.
TEST(LocalDayStart, FindsTheFirstInstantOfTheDay) {
  {
    const ZoneForTest in("Europe/Berlin");
    EXPECT_EQ(local_day_start({2026, 3, 29}), std::optional<std::time_t>(1774738800));  // 23:00Z
    // Only 82800 seconds, 23 hours, after the day before: the clock went forward in between.
    EXPECT_EQ(local_day_start({2026, 3, 30}), std::optional<std::time_t>(1774821600));  // 22:00Z
    EXPECT_EQ(local_day_start({2026, 10, 26}), std::optional<std::time_t>(1792969200));
  }
  {
    // Summer time starts at midnight on the first Sunday of September: that day starts at 01:00.
    const ZoneForTest in("XST3XDT,M9.1.0/0,M4.1.0/0");
    const std::optional<std::time_t> start = local_day_start({2026, 9, 6});
    ASSERT_TRUE(start);
    const std::optional<LocalClock> clock = local_clock(*start);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->date, (CivilDate{2026, 9, 6}));
    EXPECT_EQ(clock->seconds, 3600);
    // One second earlier is still the day before, so no earlier instant belongs to the 6th.
    EXPECT_EQ(local_clock(*start - 1)->date, (CivilDate{2026, 9, 5}));
  }
}

}  // namespace
