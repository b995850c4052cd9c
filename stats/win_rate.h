// Wins and losses against each opponent, tallied from the log, and the report that shows them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "log/roster.h"
#include "log/score_file.h"
#include "log/shift_jis.h"

struct Tally {
  std::int64_t wins = 0;
  std::int64_t losses = 0;
};

// The report's words: "使用キャラ <name>" above the lines when one character is selected, then per
// opponent "<name> <w>勝<l>敗 勝率<rate>%", or "<name> 未遭遇".
inline constexpr std::string_view REPORT_HEADER = shift_jis<u8"使用キャラ ">;
inline constexpr std::string_view REPORT_WINS = shift_jis<u8"勝">;
inline constexpr std::string_view REPORT_LOSSES = shift_jis<u8"敗 ">;
inline constexpr std::string_view REPORT_RATE = shift_jis<u8"勝率">;
inline constexpr std::string_view REPORT_UNMET = shift_jis<u8"未遭遇\n">;

/// One tally per opponent, in roster order.
using TallyTable = std::array<Tally, ROSTER_SIZE>;

/// Counts one log line for `selection` (a character, or ALL_CHARACTERS), when it shows an
/// opponent from the roster and an outcome.
void tally_line(TallyTable& table, CharacterCode selection, std::string_view line);

/// 100 * wins / (wins + losses) rounded to two decimals, an exact half to the even digit, as
/// "33.33"; exact for any counts. wins + losses must not be 0.
std::string format_percentage(std::int64_t wins, std::int64_t losses);

/// The report text: a header naming a single selected character, then one line per opponent.
std::string format_report(CharacterCode selection, const TallyTable& table);

/// Tallies the log past its first `lines_to_skip` lines for `selection` and formats the report.
std::string build_report(const ScoreFile& file, CharacterCode selection,
                         std::int64_t lines_to_skip);
