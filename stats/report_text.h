// The report and the matrix as text for people: aligned columns of Shift_JIS, in which every
// character is as wide on the screen as it has bytes, so padding by bytes aligns them.
#pragma once

#include <string>
#include <string_view>

#include "log/shift_jis.h"
#include "stats/report.h"
#include "stats/win_rate.h"

// Beside the menu report's words (stats/win_rate.h), which the text forms use as well.
inline constexpr TextForms TEXT_ALL = text_forms<u8"全キャラ">;
inline constexpr TextForms TEXT_WINDOW = text_forms<u8"対象 ">;
inline constexpr TextForms TEXT_WHOLE_LOG = text_forms<u8"全試合">;
inline constexpr TextForms TEXT_LATEST = text_forms<u8"最新">;
inline constexpr TextForms TEXT_MATCHES = text_forms<u8"試合">;
inline constexpr TextForms TEXT_OPPONENT = text_forms<u8"相手">;
inline constexpr TextForms TEXT_LOSSES = text_forms<u8"敗">;
inline constexpr TextForms TEXT_CURRENT = text_forms<u8"現在">;
inline constexpr TextForms TEXT_LONGEST_WIN = text_forms<u8"最長連勝">;
inline constexpr TextForms TEXT_LONGEST_LOSS = text_forms<u8"最長連敗">;
inline constexpr TextForms TEXT_TOTAL = text_forms<u8"合計">;
inline constexpr TextForms TEXT_UNMET = text_forms<u8"未遭遇">;
inline constexpr TextForms TEXT_WIN_RUN = text_forms<u8"連勝">;
inline constexpr TextForms TEXT_LOSS_RUN = text_forms<u8"連敗">;
inline constexpr TextForms TEXT_OWN_VS = text_forms<u8"使用＼相手">;

std::string report_text(const ReportFigures& figures);

/// With `colour`, each cell's background follows its win rate, red below 50% and green above.
std::string matrix_text(const MatrixFigures& figures, bool colour);
