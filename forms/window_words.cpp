/*
 * Turns a log window, and what was chosen by date, session or rival, into the phrase that says
 * which matches the figures cover. The phrase is built in layers: window_words puts choice_words
 * before lines_words, counted_words adds the number counted, and window_line wraps that as a full
 * line. Each fixed piece of text goes through in(), so the utf8 flag must be handed down unchanged
 * or one string would mix two encodings. No state is kept between calls.
 */
#include "forms/window_words.h"

#include "words/typed_dates.h"

namespace {

std::string_view in(const TextForms& text, bool utf8) { return utf8 ? text.utf8 : text.shift_jis; }

}  // namespace

// Parts that are zero are left out: 5400 gives "1h30m" and 3605 gives "1h5s". Hours are not
// carried into days, so 90000 gives "25h". Zero gives an empty string.
std::string gap_words(std::int64_t seconds) {
  std::string words;
  if (seconds >= 3600) words += std::to_string(seconds / 3600) + "h";
  if (seconds % 3600 >= 60) words += std::to_string(seconds % 3600 / 60) + "m";
  if (seconds % 60 != 0) words += std::to_string(seconds % 60) + "s";
  return words;
}

namespace {

// "2026-12-25 19:02", at the offset it was recorded with; the time alone where `day` is its day.
std::string session_time(FactTime time, const std::string& day) {
  const std::string text = fact_time_text(time);
  // The cuts rely on the fixed layout of fact_time_text: ten characters of date, a T, then hours
  // and minutes from position 11. Seconds and offset are dropped.
  const std::string date = text.substr(0, 10);
  const std::string clock = text.substr(11, 5);
  return date == day ? clock : date + " " + clock;
}

std::string span_words(const std::optional<CivilDate>& since, const std::optional<CivilDate>& until,
                       bool utf8) {
  if (since && until) {
    // A span of one day is written as a single date, not as a range from a day to itself.
    if (*since == *until) return date_text(*since);
    return date_text(*since) + std::string(in(WINDOW_THROUGH, utf8)) + date_text(*until);
  }
  if (since) return date_text(*since) + std::string(in(CHOICE_ONWARDS, utf8));
  if (until) return date_text(*until) + std::string(in(CHOICE_UP_TO, utf8));
  return {};
}

}  // namespace

std::string choice_words(const ChoiceMade& choice, bool utf8) {
  const Selection& asked = choice.selection;
  std::string words;
  // Joins only behind words already written, so a days choice with neither bound, which adds
  // nothing, leaves no stray joiner in front.
  const auto next = [&] {
    if (!words.empty()) words += in(CHOICE_AND, utf8);
  };
  switch (asked.span) {
    case DateSpan::none:
      break;
    case DateSpan::days:
      words += span_words(choice.since, choice.until, utf8);
      break;
    case DateSpan::today:
    case DateSpan::week:
      words += in(asked.span == DateSpan::today ? CHOICE_TODAY : CHOICE_WEEK, utf8);
      words += " (" + span_words(choice.since, choice.until, utf8) + ")";
      break;
  }
  if (asked.session) {
    next();
    if (*asked.session == 1) {
      words += in(CHOICE_LATEST_SESSION, utf8);
    } else {
      words += std::string(in(CHOICE_NTH_FROM, utf8)) + std::to_string(*asked.session) +
               std::string(in(CHOICE_NTH_SESSION, utf8));
    }
    words += " (";
    if (choice.session && choice.session->matches == 0) {
      // Begun by a mark: from then on, with no match yet.
      words += session_time(choice.session->start, {}) + std::string(in(WINDOW_THROUGH, utf8));
    } else if (choice.session) {
      // An empty day equals no date, so the start is always written in full. Its first ten
      // characters then serve as the day for the end, which shows its date only when the session
      // ran past midnight.
      const std::string start = session_time(choice.session->start, {});
      words += start + std::string(in(WINDOW_THROUGH, utf8)) +
               session_time(choice.session->end, start.substr(0, 10));
    } else {
      words += in(CHOICE_NO_SESSION, utf8);
    }
    // Only a gap other than the default is named, inside the brackets, and also where no session
    // was found.
    if (asked.gap != DEFAULT_SESSION_GAP)
      words += std::string(in(CHOICE_GAP, utf8)) + gap_words(asked.gap);
    words += ")";
  }
  if (asked.rival) {
    next();
    words += in(CHOICE_RIVAL, utf8);
    if (utf8) {
      words += *asked.rival;
    } else {
      words += NAME_MARK;
    }
  }
  return words;
}

// The lines of the window alone.
std::string lines_words(const LogWindow& window, bool utf8) {
  std::string words;
  if (window.from && window.to) {
    words = std::to_string(*window.from) + std::string(in(WINDOW_THROUGH, utf8)) +
            std::to_string(*window.to) + std::string(in(WINDOW_LINE_NUMBER, utf8));
  } else if (window.from) {
    words = std::to_string(*window.from) + std::string(in(WINDOW_ONWARDS, utf8));
  } else if (window.to) {
    words = std::to_string(*window.to) + std::string(in(WINDOW_UP_TO, utf8));
  }
  // The latest count can stand alone or behind a range; the whole log is named only when neither
  // bound nor count is set.
  if (window.latest) {
    if (!words.empty()) words += in(WINDOW_OF, utf8);
    words += in(WINDOW_LATEST, utf8);
    words += std::to_string(*window.latest);
    words += in(WINDOW_MATCHES, utf8);
  } else if (words.empty()) {
    words = in(WINDOW_WHOLE_LOG, utf8);
  }
  return words;
}

std::string window_words(const LogWindow& window, bool utf8, const ChoiceMade& choice) {
  std::string chosen = choice_words(choice, utf8);
  if (!chosen.empty()) chosen += in(WINDOW_OF, utf8);
  return chosen + lines_words(window, utf8);
}

std::string counted_words(const LogWindow& window, std::int64_t counted, bool utf8,
                          const ChoiceMade& choice) {
  std::string words = window_words(window, utf8, choice) + std::string(in(WINDOW_AMONG, utf8)) +
                      std::to_string(counted) + std::string(in(WINDOW_MATCHES, utf8));
  // Left-out matches are mentioned only when there are some, so a zero never shows.
  if (choice.undated_matches > 0) {
    words += std::string(in(CHOICE_UNDATED_BEFORE, utf8)) + std::to_string(choice.undated_matches) +
             std::string(in(CHOICE_UNDATED_AFTER, utf8));
  }
  return words;
}

std::string window_line(const LogWindow& window, std::int64_t counted, const ChoiceMade& choice) {
  // Always Shift_JIS, so a chosen rival appears here as NAME_MARK, not as the name.
  return std::string(WINDOW_HEAD) + counted_words(window, counted, false, choice) + '\n';
}
