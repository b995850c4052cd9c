/*
 * Puts a choice of log lines into words, for display as UTF-8. The date window comes first and the
 * session after it; with neither chosen and no mark begun, the result is empty. The count of
 * undated matches is worded separately, for the caller to join.
 */
#include "forms/chosen_words.h"

#include <array>
#include <cstdio>

#include "log/facts.h"
#include "words/report_words.h"

namespace {

// "2026-12-25 14:00": the time as the player saw it where it was recorded, to the minute.
std::string minute_words(FactTime time) {
  // From "2026-12-25T14:00:03+09:00" the first 16 characters leave "2026-12-25T14:00", whose T at
  // index 10 becomes a space.
  std::string text = fact_time_text(time).substr(0, 16);
  if (text.size() > 10) text[10] = ' ';
  return text;
}

}  // namespace

std::string date_words(CivilDate date) {
  std::array<char, 24> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", date.year, date.month, date.day);
  return text.data();
}

std::string chosen_words(const Selection& selection, const Chosen& chosen,
                         std::optional<FactTime> begun) {
  std::string words;
  if (chosen.since || chosen.until) {
    if (chosen.since) words += date_words(*chosen.since);
    // A single day is written once. An open end leaves its side of the sign bare, as an empty
    // optional never equals a date.
    if (chosen.since != chosen.until) {
      words += WINDOW_THROUGH.utf8;
      if (chosen.until) words += date_words(*chosen.until);
    }
  }
  const auto session = [&](std::int64_t number, FactTime start, std::string_view after) {
    if (!words.empty()) words += ' ';
    words += CHOSEN_SESSION;
    words += std::to_string(number) + " (" + minute_words(start);
    words += after;
    words += ')';
  };
  const std::int64_t number = selection.session.value_or(1);
  // A begun mark takes precedence over a session found in the log.
  if (begun) {
    session(number, *begun, CHOSEN_NOT_YET);
  } else if (chosen.session) {
    session(number, chosen.session->start, CHOSEN_FROM);
  } else if (selection.session) {
    if (!words.empty()) words += ' ';
    words += CHOSEN_NO_SESSION;
  }
  return words;
}

std::string undated_words(const Chosen& chosen) {
  if (chosen.undated_matches == 0) return {};
  return std::string(CHOSEN_UNDATED) + std::to_string(chosen.undated_matches) +
         std::string(CHOSEN_LEFT_OUT);
}
