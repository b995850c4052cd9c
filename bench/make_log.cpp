#include "bench/make_log.h"

#include <random>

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
    const Own own = pick < 70   ? Own{'b'}
                    : pick < 85 ? Own{'g'}
                                : code_of_index<Own>(character(random));
    const Opponent opponent = code_of_index<Opponent>(character(random));
    const Outcome outcome = percent(random) < 55 ? Outcome::win : Outcome::loss;
    log += to_file_text(format_score_line(n, own, opponent, outcome));
  }
  return log;
}
