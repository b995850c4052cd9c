// The plain reading of a stored log, for checking the real one against: decoded whole, split at
// every line end, each field searched for. Slow and simple on purpose.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "log/score_reader.h"
#include "log/text_mode.h"
#include "stats/win_rate.h"

inline TallyTable plain_tally(std::string_view stored, CharacterCode selection, std::int64_t skip) {
  std::string text(stored.substr(0, readable_length(stored)));
  text.resize(drop_carriage_returns(text));
  TallyTable table{};
  std::int64_t line_number = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end;
    if (++line_number <= skip) continue;
    if (selection != ALL_CHARACTERS && parse_field(FieldKind::own, line) != selection) continue;
    const int result = parse_field(FieldKind::result, line);
    const int opponent = parse_field(FieldKind::opponent, line);
    if (result == NO_FIELD || !is_character(opponent)) continue;
    Tally& t = table[static_cast<std::size_t>(opponent - FIRST_CHARACTER)];
    ++(result == WIN_CODE ? t.wins : t.losses);
  }
  return table;
}
