// Match lines as the log holds them, for the tests of the log layer.
#pragma once

#include <cstdint>
#include <string>

#include "log/score_line.h"
#include "log/text_mode.h"

/// Match 1, a beats b, as format_score_line writes it.
inline const std::string A_BEATS_B_1 =
    "\x20\x20\x20\x20\x31\x90\xed\x96\xda\x20\x20\x20\x20\x20\x20\x20\x97\xec\x96\xb2\x20\x76\x73"
    "\x20\x96\x82\x97\x9d\x8d\xb9\x20\x20\x20\x20\x20\x20\x8f\x9f\n";

/// How a line read back in text mode is stored.
inline std::string on_disk(std::string line) {
  line.pop_back();
  line += "\r\n";
  return line;
}

/// `count` matches numbered from 1, c losing to d, each with CR LF.
inline std::string match_lines(int count) {
  std::string raw;
  for (int i = 1; i <= count; ++i)
    raw += to_file_text(format_score_line(i, Own{'c'}, Opponent{'d'}, Outcome::loss));
  return raw;
}

/// Match `number`, `own` against `opponent`, as format_score_line writes it, with CR LF.
inline std::string match_line(std::int64_t number, Own own, Opponent opponent, bool won) {
  return to_file_text(format_score_line(number, own, opponent, won ? Outcome::win : Outcome::loss));
}

/// Matches numbered from 1, `own` against `opponent`: `wins` wins, then `losses` losses, each with
/// CR LF.
inline std::string wins_then_losses(Own own, Opponent opponent, int wins, int losses) {
  std::string out;
  for (int i = 0; i < wins + losses; ++i) {
    out += to_file_text(
        format_score_line(i + 1, own, opponent, i < wins ? Outcome::win : Outcome::loss));
  }
  return out;
}

/// Matches `from` to `to`, their characters and outcomes varying with the number.
inline std::string varied_lines(std::int64_t from, std::int64_t to) {
  std::string log;
  for (std::int64_t n = from; n <= to; ++n) {
    log += match_line(n, code_of_index<Own>(n % 3), code_of_index<Opponent>(n % 11), n % 4 != 0);
  }
  return log;
}
