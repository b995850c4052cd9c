// The calendar by arithmetic (the well-known days-from-civil reckoning), the zone through the C
// library's localtime alone, the one call whose answers come from the system.
#include "base/local_time.h"

std::int64_t days_from_civil(CivilDate date) {
  std::int64_t y = date.year;
  const auto m = static_cast<unsigned>(date.month);
  const auto d = static_cast<unsigned>(date.day);
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

int days_in_month(int year, int month) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return DAYS[month - 1] + (month == 2 && leap);
}

int weekday_from_days(std::int64_t days) {
  // 1970-01-01 was a Thursday, 3 counted from Monday.
  const std::int64_t w = (days + 3) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

std::optional<LocalClock> local_clock(std::time_t when) {
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &when) != 0) return std::nullopt;
#else
  if (!localtime_r(&when, &local)) return std::nullopt;
#endif
  LocalClock clock;
  clock.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  clock.seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // The local date and time read as if they were UTC, less the instant itself: the offset, on
  // every platform alike, where tm_gmtoff is not everywhere.
  clock.offset =
      days_from_civil(clock.date) * 86400 + clock.seconds - static_cast<std::int64_t>(when);
  return clock;
}

std::optional<std::time_t> local_day_start(CivilDate date) {
  // Searched by halves, the zone asked at each step, rather than asked of mktime, whose answer
  // for a midnight that a change of the clock skips differs between C libraries. No zone is
  // more than 14 hours from UTC: a day and that before the midnight read as UTC the clock shows
  // an earlier day, a day and that after it a later one.
  const std::int64_t day = days_from_civil(date);
  std::int64_t low = day * 86400 - 86400 - 14 * 3600;
  std::int64_t high = day * 86400 + 86400 + 14 * 3600;
  while (high - low > 1) {
    const std::int64_t mid = low + (high - low) / 2;
    const std::optional<LocalClock> at = local_clock(static_cast<std::time_t>(mid));
    if (!at) return std::nullopt;
    if (days_from_civil(at->date) < day) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return static_cast<std::time_t>(high);
}
