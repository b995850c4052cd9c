// The report as text for people: aligned columns of Shift_JIS, in which every
// character is as wide on the screen as it has bytes, so padding by bytes aligns them.
#pragma once

#include <string>
#include <string_view>

#include "log/shift_jis.h"
#include "stats/report.h"
#include "stats/win_rate.h"

// Beside the menu report's words (stats/win_rate.h), which the text forms use as well.
inline constexpr TextForms TEXT_ALL = text_forms<u8"全キャラ">;
inline constexpr TextForms TEXT_OPPONENT = text_forms<u8"相手">;
inline constexpr TextForms TEXT_LOSSES = text_forms<u8"敗">;
inline constexpr TextForms TEXT_CURRENT = text_forms<u8"現在">;
inline constexpr TextForms TEXT_LONGEST_WIN = text_forms<u8"最長連勝">;
inline constexpr TextForms TEXT_LONGEST_LOSS = text_forms<u8"最長連敗">;
inline constexpr TextForms TEXT_TOTAL = text_forms<u8"合計">;
inline constexpr TextForms TEXT_UNMET = text_forms<u8"未遭遇">;
inline constexpr TextForms TEXT_WIN_RUN = text_forms<u8"連勝">;
inline constexpr TextForms TEXT_LOSS_RUN = text_forms<u8"連敗">;
inline constexpr TextForms TEXT_INTERVAL = text_forms<u8"95%区間">;
inline constexpr TextForms TEXT_BEST = text_forms<u8"得意 (">;
inline constexpr TextForms TEXT_WORST = text_forms<u8"苦手 (">;
inline constexpr TextForms TEXT_BEST_RULE = text_forms<u8"試合以上、下限の高い順):">;
inline constexpr TextForms TEXT_WORST_RULE = text_forms<u8"試合以上、上限の低い順):">;
inline constexpr TextForms TEXT_NONE = text_forms<u8" なし">;
inline constexpr TextForms TEXT_FORM = text_forms<u8"最近 (左が古い): ">;
inline constexpr TextForms TEXT_WIN_MARK = text_forms<u8"○">;
inline constexpr TextForms TEXT_LOSS_MARK = text_forms<u8"●">;

/// The table per opponent with each rate's interval, the best and worst opponents under it,
/// and the form.
std::string report_text(const ReportFigures& figures);
