// The report and the matrix as text for people: aligned columns of Shift_JIS, in which every
// character is as wide on the screen as it has bytes, so padding by bytes aligns them.
#pragma once

#include <string>
#include <string_view>

#include "log/shift_jis.h"
#include "stats/report.h"

inline constexpr std::string_view TEXT_OWN = shift_jis<u8"使用キャラ ">;
inline constexpr std::string_view TEXT_ALL = shift_jis<u8"全キャラ">;
inline constexpr std::string_view TEXT_WINDOW = shift_jis<u8"対象 ">;
inline constexpr std::string_view TEXT_WHOLE_LOG = shift_jis<u8"全試合">;
inline constexpr std::string_view TEXT_LATEST = shift_jis<u8"最新">;
inline constexpr std::string_view TEXT_MATCHES = shift_jis<u8"試合">;
inline constexpr std::string_view TEXT_OPPONENT = shift_jis<u8"相手">;
inline constexpr std::string_view TEXT_WINS = shift_jis<u8"勝">;
inline constexpr std::string_view TEXT_LOSSES = shift_jis<u8"敗">;
inline constexpr std::string_view TEXT_RATE = shift_jis<u8"勝率">;
inline constexpr std::string_view TEXT_CURRENT = shift_jis<u8"現在">;
inline constexpr std::string_view TEXT_LONGEST_WIN = shift_jis<u8"最長連勝">;
inline constexpr std::string_view TEXT_LONGEST_LOSS = shift_jis<u8"最長連敗">;
inline constexpr std::string_view TEXT_TOTAL = shift_jis<u8"合計">;
inline constexpr std::string_view TEXT_UNMET = shift_jis<u8"未遭遇">;
inline constexpr std::string_view TEXT_WIN_RUN = shift_jis<u8"連勝">;
inline constexpr std::string_view TEXT_LOSS_RUN = shift_jis<u8"連敗">;
inline constexpr std::string_view TEXT_OWN_VS = shift_jis<u8"使用＼相手">;

std::string report_text(const ReportFigures& figures);

/// With `colour`, each cell's background follows its win rate, red below 50% and green above.
std::string matrix_text(const MatrixFigures& figures, bool colour);
