// The page's figures by date: the selection's dated matches by day (by week over long spans) and
// by session, counted from the lines a reading takes with the facts beside them
// (log/line_dates.h); drawn by forms/page_days and forms/page_sessions.
#pragma once

#include <cstdint>
#include <vector>

#include "log/chosen_lines.h"
#include "log/line_dates.h"
#include "stats/sessions.h"
#include "stats/tally.h"

/// Over a span of at most this many days the trend is drawn day by day; over a longer one, week
/// by week, or it would be a comb of single days.
inline constexpr std::int64_t DAILY_SPAN = 62;
/// The most periods (days or weeks) the trend draws, the latest ones: ten years of weeks.
inline constexpr std::int64_t MOST_PERIODS = 520;

/// The matches of one day, or of one week from its Monday.
struct PeriodTally {
  std::int64_t first_day = 0;  ///< days since 1970-01-01 of the period's first day
  Tally tally;
  bool operator==(const PeriodTally&) const = default;
};

/// One session with a line the reading took.
struct SessionTally {
  std::int64_t number = 0;  ///< as `--session N` takes it: 1 for the latest of the log
  FactTime start;           ///< when its first match was recorded
  Tally tally;              ///< the selection's matches in it among the lines taken
  bool operator==(const SessionTally&) const = default;
};

struct DatedFigures {
  /// Every day with a dated match of the selection, oldest first; a match's day is the date it
  /// was recorded on, at the offset it was recorded with.
  std::vector<PeriodTally> days;
  std::vector<SessionTally> sessions;  ///< oldest first
  std::int64_t undated = 0;            ///< matches of the selection among them without a date
  bool operator==(const DatedFigures&) const = default;
};

/// The day of the calendar `time` fell on where it was recorded, as days since 1970-01-01.
std::int64_t recorded_day(FactTime time);

/// Counts the matches of `selection` among the lines `taken` (every line of the window when
/// none) of `file`, by `dates` and the sessions `gap` seconds split; a read failure when the
/// log could not be read. With `kept`, the lines the reading of `dates` kept are counted where
/// the window is a range or the whole log, and the log is not read again.
LogStatus build_dated_figures(const ScoreFile& file, Own selection, LogWindow window,
                              const LineSet* taken, const LineDates& dates, std::int64_t gap,
                              DatedFigures& figures, const KeptLines* kept = nullptr);

/// The trend as the page draws it: by day over at most DAILY_SPAN days, else by week from
/// Monday; the latest MOST_PERIODS periods, counted on the calendar from the last.
struct PeriodTrend {
  bool weekly = false;
  std::vector<PeriodTally> periods;  ///< those with matches, oldest first
  std::int64_t first_day = 0;        ///< the first period's first day on the axis
  std::int64_t last_day = 0;         ///< the last period's first day
  std::int64_t left_out = 0;         ///< matches in earlier periods, not drawn
};
PeriodTrend period_trend(const std::vector<PeriodTally>& days);
