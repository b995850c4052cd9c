// Everything the reports say, each word written once as readable Japanese: the menu's report, the
// command line's text forms and the matrix take their Shift_JIS forms, the page their UTF-8 ones.
#pragma once

#include "base/shift_jis.h"

// The menu's report: "使用キャラ <name>" above the lines when one character is selected, then
// per opponent "<name> <w>勝<l>敗 勝率<rate>%", or "<name> 未遭遇".
inline constexpr TextForms REPORT_HEADER = text_forms<u8"使用キャラ ">;
inline constexpr TextForms REPORT_WINS = text_forms<u8"勝">;
inline constexpr TextForms REPORT_LOSSES = text_forms<u8"敗 ">;
inline constexpr TextForms REPORT_RATE = text_forms<u8"勝率">;

// Beside the menu report's words, which the text forms use as well; the page uses these too.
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
inline constexpr TextForms TEXT_BEST = text_forms<u8"得意">;
inline constexpr TextForms TEXT_WORST = text_forms<u8"苦手">;
inline constexpr TextForms TEXT_BEST_RULE = text_forms<u8"試合以上で勝ち越し、下限の高い順):">;
inline constexpr TextForms TEXT_WORST_RULE = text_forms<u8"試合以上で負け越し、上限の低い順):">;
inline constexpr TextForms TEXT_NONE = text_forms<u8"なし">;
inline constexpr TextForms TEXT_FORM = text_forms<u8"最近 (左が古い): ">;
inline constexpr TextForms TEXT_WIN_MARK = text_forms<u8"○">;
inline constexpr TextForms TEXT_LOSS_MARK = text_forms<u8"●">;

// The matrix.
inline constexpr TextForms MATRIX_OWN_VS = text_forms<u8"使用＼相手">;
inline constexpr TextForms MATRIX_NO_MATCHES = text_forms<u8"試合がありません\n">;

// The lines a report covers (forms/window_words): "最新100試合中 25試合".
inline constexpr TextForms WINDOW_HEAD = text_forms<u8"対象 ">;
inline constexpr TextForms WINDOW_WHOLE_LOG = text_forms<u8"全試合">;
inline constexpr TextForms WINDOW_LATEST = text_forms<u8"最新">;
inline constexpr TextForms WINDOW_MATCHES = text_forms<u8"試合">;
inline constexpr TextForms WINDOW_THROUGH = text_forms<u8"～">;
inline constexpr TextForms WINDOW_LINE_NUMBER = text_forms<u8"行目">;
inline constexpr TextForms WINDOW_ONWARDS = text_forms<u8"行目以降">;
inline constexpr TextForms WINDOW_UP_TO = text_forms<u8"行目まで">;
inline constexpr TextForms WINDOW_OF = text_forms<u8"の">;
inline constexpr TextForms WINDOW_AMONG = text_forms<u8"中 ">;
