// The page's parts by date against a plain reckoning over random times: each day's (or week's)
// wins and losses in the trend, and each session's number, start and record in the table, with
// matches left undated, times at two offsets from UTC and a session mark among them.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "forms/page_days.h"
#include "forms/page_sessions.h"
#include "log/facts.h"
#include "log/score_line.h"
#include "log/text_mode.h"
#include "stats/dated_figures.h"
#include "tests/log_folder.h"

namespace {

struct Match {
  Own own;
  bool won;
  bool dated;
  FactTime time;
};

// Days since 1970 of the local date at the time's own offset, plainly.
std::int64_t plain_day(const FactTime& t) {
  const std::int64_t local = t.at + t.offset;
  return local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
}

struct Reckoned {
  std::map<std::int64_t, Tally> periods;  ///< by the period's first day
  struct Row {
    std::int64_t number;
    std::string start;
    Tally tally;
  };
  std::vector<Row> sessions;  ///< oldest first
  std::int64_t undated = 0;
};

// The figures as a person would work them out: sessions split where three hours or more lie
// between two dated matches, or at the first one recorded after the mark.
Reckoned reckon(const std::vector<Match>& matches, Own selection, bool weekly, std::int64_t mark) {
  Reckoned r;
  std::vector<std::vector<std::size_t>> sessions;
  std::int64_t previous = 0;
  bool marked = false;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const Match& m = matches[i];
    if (!m.dated) continue;
    const bool past_mark = !marked && m.time.at > mark;
    if (sessions.empty() || past_mark || std::llabs(m.time.at - previous) >= 3 * 3600) {
      sessions.emplace_back();
    }
    marked = marked || past_mark;
    sessions.back().push_back(i);
    previous = m.time.at;
  }
  for (const Match& m : matches) {
    if (selection != Own::all && m.own != selection) continue;
    if (!m.dated) {
      ++r.undated;
      continue;
    }
    std::int64_t day = plain_day(m.time);
    if (weekly) {
      const std::int64_t weekday = ((day % 7) + 10) % 7;  // 1970-01-01 was a Thursday
      day -= weekday;
    }
    ++(m.won ? r.periods[day].wins : r.periods[day].losses);
  }
  for (std::size_t s = 0; s < sessions.size(); ++s) {
    Reckoned::Row row{static_cast<std::int64_t>(sessions.size() - s),
                      fact_time_text(matches[sessions[s].front()].time),
                      {}};
    for (const std::size_t i : sessions[s]) {
      if (selection != Own::all && matches[i].own != selection) continue;
      ++(matches[i].won ? row.tally.wins : row.tally.losses);
    }
    r.sessions.push_back(row);
  }
  return r;
}

class PageDates : public LogFolder {
 protected:
  // Writes the log of `matches` and its facts, a mark at `mark` among them.
  void write(const std::vector<Match>& matches, std::int64_t mark) {
    std::string log;
    std::string facts(FACTS_HEADER);
    bool marked = false;
    for (std::size_t i = 0; i < matches.size(); ++i) {
      const Match& m = matches[i];
      const std::string line =
          format_score_line(static_cast<std::int64_t>(i) + 1, m.own, Opponent{'d'},
                            m.won ? Outcome::win : Outcome::loss);
      log += to_file_text(line);
      if (!marked && m.dated && m.time.at > mark) {
        facts += std::string(SESSION_MARK) + fact_time_text({mark, m.time.offset}) + "\n";
        marked = true;
      }
      if (!m.dated) continue;
      facts += format_fact({static_cast<std::int64_t>(i) + 1,
                            line_fingerprint(std::string_view(line).substr(0, line.size() - 1)),
                            fact_time_text(m.time),
                            {}});
    }
    open_log(log);
    write_file(facts_path(SCORE_FILE_NAME), facts);
  }
};

// Random matches from `start`, a few minutes apart within a sitting and `pause` hours between
// sittings; one in ten undated; the offset changes halfway, as a player who moved.
std::vector<Match> random_matches(std::mt19937& random, std::int64_t start, int count, int pause) {
  std::vector<Match> out;
  std::int64_t at = start;
  for (int i = 0; i < count; ++i) {
    at += random() % 6 == 0 ? 3600 * (2 + static_cast<int>(random() % pause))
                            : 60 * (1 + static_cast<int>(random() % 40));
    const std::int32_t offset = i < count / 2 ? 9 * 3600 : 3600;
    out.push_back({Own{static_cast<char>('a' + random() % 3)},
                   random() % 2 == 0,
                   random() % 10 != 0,
                   {at, offset}});
  }
  return out;
}

TEST_F(PageDates, TrendAndSessionsAreThePlainReckoning) {
  std::mt19937 random(2026);
  struct Case {
    const char* what;
    int pause;  ///< at most this many hours and one between sittings
    bool weekly;
  };
  for (const Case c : {Case{"a month, by day", 12, false}, Case{"a season, by week", 150, true}}) {
    const std::vector<Match> matches = random_matches(random, 1795000000, 240, c.pause);
    const std::int64_t mark = (matches[100].time.at + matches[101].time.at) / 2;
    write(matches, mark);
    LineDates dates;
    KeptLines kept;
    ASSERT_TRUE(read_line_dates(file_, dates, PART_BYTES, nullptr, &kept)) << c.what;
    for (const Own selection : {Own::all, Own{'b'}}) {
      SCOPED_TRACE(testing::Message() << c.what << ", selection " << letter_of(selection));
      DatedFigures figures;
      ASSERT_TRUE(
          build_dated_figures(file_, selection, {}, nullptr, dates, DEFAULT_SESSION_GAP, figures));
      // The lines kept by the reading of the dates count as the log read again, over the whole
      // log, a range, and some lines taken of it.
      LineSet taken;
      taken.resize(240);
      for (std::int64_t n = 1; n <= 240; n += 1 + static_cast<std::int64_t>(random() % 3)) {
        taken.add(n);
      }
      for (const LogWindow window : {LogWindow{}, LogWindow{std::nullopt, 30, 200}}) {
        for (const LineSet* lines :
             {static_cast<const LineSet*>(nullptr), static_cast<const LineSet*>(&taken)}) {
          DatedFigures read_again;
          DatedFigures from_kept;
          ASSERT_TRUE(build_dated_figures(file_, selection, window, lines, dates,
                                          DEFAULT_SESSION_GAP, read_again));
          ASSERT_TRUE(build_dated_figures(file_, selection, window, lines, dates,
                                          DEFAULT_SESSION_GAP, from_kept, &kept));
          EXPECT_EQ(from_kept, read_again);
        }
      }
      const Reckoned plain = reckon(matches, selection, c.weekly, mark);
      std::string out;
      page_days(out, figures.days);
      EXPECT_EQ(out.find("aria-label=\"週ごと") != std::string::npos, c.weekly);
      std::map<std::int64_t, Tally> drawn;
      const std::regex period(
          R"re(<g class="period" data-from="(\d{4})-(\d\d)-(\d\d)" data-wins="(\d+)" data-losses="(\d+)">)re");
      for (std::sregex_iterator it(out.begin(), out.end(), period), end; it != end; ++it) {
        const std::int64_t day =
            days_from_civil({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])});
        drawn[day] = {std::stoll((*it)[4]), std::stoll((*it)[5])};
      }
      EXPECT_EQ(drawn, plain.periods);
      EXPECT_GT(plain.periods.size(), 8u) << "the fixture spans days";

      out.clear();
      page_sessions(out, figures);
      const std::regex row(
          R"re(<tr data-session="(\d+)" data-start="([^"]+)"><td>\d+</td><td>[^<]+</td><td>(\d+)</td><td>(\d+)-(\d+)</td>)re");
      std::vector<Reckoned::Row> shown;
      for (std::sregex_iterator it(out.begin(), out.end(), row), end; it != end; ++it) {
        shown.push_back(
            {std::stoll((*it)[1]), (*it)[2], {std::stoll((*it)[4]), std::stoll((*it)[5])}});
        EXPECT_EQ(std::stoll((*it)[3]), shown.back().tally.matches());
      }
      ASSERT_EQ(shown.size(), std::min<std::size_t>(SESSIONS_SHOWN, plain.sessions.size()));
      EXPECT_GT(plain.sessions.size(), SESSIONS_SHOWN) << "the fixture has more than are shown";
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const Reckoned::Row& want = plain.sessions[plain.sessions.size() - 1 - i];
        EXPECT_EQ(shown[i].number, want.number) << "row " << i;
        EXPECT_EQ(shown[i].start, want.start) << "row " << i;
        EXPECT_EQ(shown[i].tally, want.tally) << "row " << i;
      }
      if (plain.sessions.size() > SESSIONS_SHOWN) {
        EXPECT_NE(out.find("これより古いセッション: " +
                           std::to_string(plain.sessions.size() - SESSIONS_SHOWN)),
                  std::string::npos);
      }
      EXPECT_EQ(figures.undated, plain.undated);
      EXPECT_NE(out.find("日付のない試合 (日ごと・セッションには入りません): " +
                         std::to_string(plain.undated)),
                std::string::npos);
    }
  }
}

// Over more periods than are drawn, the latest are kept on the calendar and the rest counted.
TEST(PeriodTrend, KeepsTheLatestPeriodsAndCountsTheRest) {
  std::vector<PeriodTally> days;
  for (std::int64_t week = 0; week < MOST_PERIODS + 5; ++week) {
    days.push_back({4 + week * 7, {1, 1}});  // 1970-01-05 was a Monday
  }
  const PeriodTrend trend = period_trend(days);
  EXPECT_TRUE(trend.weekly);
  ASSERT_EQ(std::ssize(trend.periods), MOST_PERIODS);
  EXPECT_EQ(trend.left_out, 10);
  EXPECT_EQ(trend.periods.front().first_day, 4 + 5 * 7);
  EXPECT_EQ(trend.first_day, trend.periods.front().first_day);
  EXPECT_EQ(trend.last_day, 4 + (MOST_PERIODS + 4) * 7);
  // At DAILY_SPAN days the trend is by day; a day more, by week.
  EXPECT_FALSE(period_trend({{100, {1, 0}}, {100 + DAILY_SPAN - 1, {0, 1}}}).weekly);
  EXPECT_TRUE(period_trend({{100, {1, 0}}, {100 + DAILY_SPAN, {0, 1}}}).weekly);
}

}  // namespace
