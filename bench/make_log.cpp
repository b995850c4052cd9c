/*
 * Makes a synthetic log and the facts that go with it. The random seed is fixed, so repeated runs
 * of one build measure the same text. make_facts walks that text line by line and fingerprints
 * each line without its CR or LF.
 */
#include "bench/make_log.h"

#include <random>

#include "log/facts.h"
#include "log/score_line.h"
#include "log/text_mode.h"

std::string make_log(std::int64_t matches) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> character(0, ROSTER_SIZE - 1);
  std::string log;
  log.reserve(static_cast<std::size_t>(matches) * 41);
  for (std::int64_t n = 1; n <= matches; ++n) {
    // Most players stay with one main character and try a couple of others now and then.
    const int pick = percent(random);
    // Draws 0 to 69 give b, 70 to 84 give g, and 85 to 99 take a second draw over the roster.
    const Own own = pick < 70   ? Own{'b'}
                    : pick < 85 ? Own{'g'}
                                : code_of_index<Own>(character(random));
    const Opponent opponent = code_of_index<Opponent>(character(random));
    const Outcome outcome = percent(random) < 55 ? Outcome::win : Outcome::loss;
    log += to_file_text(format_score_line(n, own, opponent, outcome));
  }
  return log;
}

std::string make_facts(const std::string& log, std::int64_t first_dated) {
  std::string facts(FACTS_HEADER);
  facts.reserve(log.size() + log.size() / 8);
  std::int64_t at = 1767193200;  // 2026-01-01T00:00:00+09:00
  std::int64_t number = 0;
  for (std::size_t start = 0; start < log.size();) {
    // Relies on an LF after the last line too, since the next start is end + 1.
    const std::size_t end = log.find('\n', start);
    std::string_view line(log.data() + start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    ++number;
    at += 180;
    // Number and time have already moved on for undated lines: with first_dated 3, the first fact
    // is numbered 3 and lies 540 seconds after the starting time.
    if (number >= first_dated)
      facts += format_fact({number, line_fingerprint(line), fact_time_text({at, 9 * 3600}),
                            number % 5 == 0 ? "vs=rival" + std::to_string(number % 7) : ""});
    start = end + 1;
  }
  return facts;
}
