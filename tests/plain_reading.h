// The plain reading of a stored log, for checking the real reader against: decoded whole, split
// at every line end, each field searched for by parse_field. Slow and simple on purpose.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "log/line_fields.h"
#include "log/score_file.h"
#include "log/score_line.h"
#include "log/text_mode.h"

/// The fields of every line of `stored` as text mode reads it.
inline std::vector<LineFields> plain_lines(std::string_view stored) {
  std::string text(stored.substr(0, readable_length(stored)));
  text.resize(drop_carriage_returns(text));
  std::vector<LineFields> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    lines.push_back(parse_fields(std::string_view(text).substr(at, end - at)));
    at = end;
  }
  return lines;
}

/// The number of line ends in the readable part of `stored`.
inline std::int64_t plain_line_count(std::string_view stored) {
  const std::string_view readable = stored.substr(0, readable_length(stored));
  return std::count(readable.begin(), readable.end(), '\n');
}

/// Written lines, most of them as matchup writes them, some changed by a byte, some not lines
/// of ours at all; long enough to cross several read blocks.
inline std::string random_log(std::mt19937& random) {
  const std::string odd_bytes = std::string("\0\r\n\x1a vs5\x8f\x9f\x95\x89\x97\x83", 15);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string log;
  const int lines = std::uniform_int_distribution<int>(0, 6000)(random);
  for (int n = 1; n <= lines; ++n) {
    const int kind = percent(random);
    const std::int64_t number = kind < 3 ? 100000 + n * 977 : n;
    std::string line = format_score_line(number, code_of_index<Own>(random() % 11),
                                         code_of_index<Opponent>(random() % 11),
                                         random() % 2 ? Outcome::win : Outcome::loss);
    if (kind >= 90) line[random() % line.size()] = odd_bytes[random() % odd_bytes.size()];
    if (kind == 89) line.assign(1, '\n');
    if (kind == 88) line = std::string(70000, 'x') + line;
    log += to_file_text(line);
    if (kind == 87) log += '\r';
  }
  if (percent(random) < 30 && !log.empty()) log.pop_back();  // no line end at the very end
  return log;
}

/// random_log, made by turns into each of the logs that reading in parts must take as one reader
/// does: as it is, with a 0x1A somewhere, with bare LF line ends.
inline std::string random_log_by_turns(std::mt19937& random, int round) {
  std::string log = random_log(random);
  if (round % 3 == 1 && !log.empty()) log[random() % log.size()] = '\x1a';
  if (round % 3 == 2) std::erase(log, '\r');
  return log;
}
