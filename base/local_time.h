// Dates and times of the calendar: days counted from 1970-01-01 in the proleptic Gregorian
// calendar, as every date written beside the log is read, and the system's own zone for what is
// local (where a local day starts, the offset at an instant), so that the same arithmetic holds on
// every platform and only the zone comes from the system.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

/// A day of the calendar.
struct CivilDate {
  int year = 1970;
  int month = 1;  ///< 1 to 12
  int day = 1;    ///< 1 to the days of the month
  bool operator==(const CivilDate&) const = default;
};

/// Days since 1970-01-01 of `date`, negative before it.
std::int64_t days_from_civil(CivilDate date);

/// The day that many days after 1970-01-01.
CivilDate civil_from_days(std::int64_t days);

/// The days `month` of `year` has.
int days_in_month(int year, int month);

/// 0 for Monday to 6 for Sunday, the day `days` after 1970-01-01 (a Thursday).
int weekday_from_days(std::int64_t days);

/// The local time at `when` in the system's zone: the date, the seconds since its midnight as
/// the clock shows them, and the offset from UTC in seconds. None when the system cannot tell.
struct LocalClock {
  CivilDate date;
  std::int64_t seconds = 0;
  std::int64_t offset = 0;
};
std::optional<LocalClock> local_clock(std::time_t when);

/// The first second of `date` in the system's zone: its midnight, or where a change of the clock
/// skips midnight, the first instant of the day after the gap. None when the system cannot tell.
std::optional<std::time_t> local_day_start(CivilDate date);
