// The win-rate report of the menus: against each opponent, for one character or all of them.
#pragma once

#include <optional>
#include <string>

#include "log/line_reader.h"
#include "log/shift_jis.h"
#include "stats/tally.h"

// The report's words: "使用キャラ <name>" above the lines when one character is selected, then per
// opponent "<name> <w>勝<l>敗 勝率<rate>%", or "<name> 未遭遇".
inline constexpr TextForms REPORT_HEADER = text_forms<u8"使用キャラ ">;
inline constexpr TextForms REPORT_WINS = text_forms<u8"勝">;
inline constexpr TextForms REPORT_LOSSES = text_forms<u8"敗 ">;
inline constexpr TextForms REPORT_RATE = text_forms<u8"勝率">;
inline constexpr TextForms REPORT_UNMET = text_forms<u8"未遭遇\n">;

/// The report text: a header naming a single selected character, then one line per opponent.
std::string format_report(CharacterCode selection, const TallyTable& table);

/// Tallies the lines of `window` for `selection` and formats the report; none when the log could
/// not be read, since a report of part of the log would show wrong figures as if they were right.
std::optional<std::string> build_report(const ScoreFile& file, CharacterCode selection,
                                        LogWindow window);
