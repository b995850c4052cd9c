// Everything the reports say, each word written once as readable Japanese: the menu's report, the
// command line's text forms and the matrix take their Shift_JIS forms, the page their UTF-8 ones.
#pragma once

#include "base/shift_jis.h"

// The menu's report: "使用キャラ <name>" above the lines when one character is selected, then
// per opponent "<name> <w>勝<l>敗 勝率<rate>%", or "<name> 未遭遇". The wins are counted in the
// log's own word for a win (WIN, log/roster.h), the losses in TEXT_LOSSES.
inline constexpr TextForms REPORT_HEADER = text_forms<u8"使用キャラ ">;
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
/// Before the opponent of the latest match, where the overlay shows no opponent of its own.
inline constexpr TextForms TEXT_LATEST_OPPONENT = text_forms<u8"前の相手">;
// A note under its opponent's row: "  メモ: ", and for the note whatever own under a character's
// own one, "  メモ (どの自キャラでも): ".
inline constexpr TextForms TEXT_NOTE = text_forms<u8"メモ: ">;
inline constexpr TextForms TEXT_NOTE_ANY = text_forms<u8"メモ (どの自キャラでも): ">;

// The report per rival: "対戦者" heads the column of names; "対戦者の名前がない試合: 3試合
// (うち日付もない: 2試合)" under the table.
inline constexpr TextForms TEXT_RIVAL = text_forms<u8"対戦者">;
inline constexpr TextForms TEXT_NO_RIVAL = text_forms<u8"対戦者の名前がない試合: ">;
inline constexpr TextForms TEXT_UNDATED = text_forms<u8"うち日付もない: ">;
inline constexpr std::string_view PAGE_RIVALS = utf8<u8"対戦者ごとの勝敗">;
inline constexpr std::string_view PAGE_NOTES = utf8<u8"相手ごとのメモ">;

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

// What was chosen by the facts beside the log, before the lines: "今日 (2026-12-25)の全試合中
// 25試合 (日付のない3試合を除く)", "最新のセッション (2026-12-25 19:02～21:40)・対戦者 たろう".
inline constexpr TextForms CHOICE_AND = text_forms<u8"・">;
inline constexpr TextForms CHOICE_ONWARDS = text_forms<u8"以降">;
inline constexpr TextForms CHOICE_UP_TO = text_forms<u8"まで">;
inline constexpr TextForms CHOICE_TODAY = text_forms<u8"今日">;
inline constexpr TextForms CHOICE_WEEK = text_forms<u8"今週">;
inline constexpr TextForms CHOICE_LATEST_SESSION = text_forms<u8"最新のセッション">;
/// "最新から2番目のセッション".
inline constexpr TextForms CHOICE_NTH_FROM = text_forms<u8"最新から">;
inline constexpr TextForms CHOICE_NTH_SESSION = text_forms<u8"番目のセッション">;
inline constexpr TextForms CHOICE_NO_SESSION = text_forms<u8"なし">;
/// "間隔90m": the gap that splits the sessions, where it is not the usual one.
inline constexpr TextForms CHOICE_GAP = text_forms<u8"、間隔">;
inline constexpr TextForms CHOICE_RIVAL = text_forms<u8"対戦者 ">;
inline constexpr TextForms CHOICE_UNDATED_BEFORE = text_forms<u8" (日付のない">;
inline constexpr TextForms CHOICE_UNDATED_AFTER = text_forms<u8"試合を除く)">;

// The page (forms/report_html and its parts), in UTF-8 alone: the browser reads nothing else.
inline constexpr std::string_view PAGE_LIST_COMMA = utf8<u8"、">;
inline constexpr std::string_view PAGE_GAP = utf8<u8"　">;
inline constexpr std::string_view PAGE_STANDINGS_RULE =
    utf8<u8"試合以上、95%区間で: 勝ち越しを下限の高い順に得意、負け越しを上限の低い順に苦手">;
inline constexpr std::string_view PAGE_FORM = utf8<u8"最近の試合 (左が古い): ">;
inline constexpr std::string_view PAGE_TITLE_OF = utf8<u8"の勝敗・">;
inline constexpr std::string_view PAGE_HEADING = utf8<u8"勝敗: ">;
inline constexpr std::string_view PAGE_COUNTED = utf8<u8"対象: ">;
inline constexpr std::string_view PAGE_OWN = utf8<u8"自キャラ: ">;
inline constexpr std::string_view PAGE_NO_OWN = utf8<u8" (指定なし: 推移と相手別は全キャラで集計)">;
inline constexpr std::string_view PAGE_EMPTY = utf8<
    u8"まだ試合がありません。試合のあとに "
    u8"<code>matchup record 自キャラ 相手 win</code> (負けは <code>loss</code>、"
    u8"例: <code>matchup record a b win</code>) と打つか、"
    u8"<code>matchup</code> のメニューの「1:勝敗カウント」で記録すると、"
    u8"ここに相性表と勝率の推移が出ます。">;
inline constexpr std::string_view PAGE_NO_MATCHES = utf8<u8"試合なし">;
inline constexpr std::string_view PAGE_CHART_HEADING = utf8<u8"相性表 (行: 自キャラ、列: 相手)">;
inline constexpr std::string_view PAGE_MIDDOT = utf8<u8"・">;
inline constexpr std::string_view PAGE_BARS_KEY = utf8<u8"、試合数順、ひげは勝率の95%区間">;
inline constexpr std::string_view PAGE_BARS = utf8<u8"相手ごとの勝敗">;
inline constexpr std::string_view PAGE_VERSUS = utf8<u8" 対 ">;
inline constexpr std::string_view PAGE_CHART = utf8<u8"相性表">;
inline constexpr std::string_view PAGE_OWN_VS = utf8<u8"自キャラ＼相手">;
inline constexpr std::string_view PAGE_CHART_KEY = utf8<u8"勝率 (中央が50%)。薄い色: ">;
inline constexpr std::string_view PAGE_CHART_FEW = utf8<u8"試合未満。空欄: 未対戦。">;
inline constexpr std::string_view PAGE_CHART_OWN = utf8<u8"太枠: 自キャラの行と列。">;
inline constexpr std::string_view PAGE_TREND = utf8<u8"勝率の推移">;
inline constexpr std::string_view PAGE_TREND_AXIS = utf8<u8"試合番号 (対象内)。直近">;
inline constexpr std::string_view PAGE_TREND_LINES =
    utf8<u8"試合の勝率、それまでは点線で通算の勝率。">;
inline constexpr std::string_view PAGE_TREND_COLOURS = utf8<u8"灰: 全キャラ、青: ">;
// The page's parts by date (forms/page_days, forms/page_sessions).
inline constexpr std::string_view PAGE_DAYS = utf8<u8"日ごとの勝率">;
inline constexpr std::string_view PAGE_WEEKS = utf8<u8"週ごとの勝率 (月曜から)">;
inline constexpr std::string_view PAGE_DAYS_KEY =
    utf8<u8"点: その日の勝率 (線はひとつ前の点から)、棒: 試合数 (最多で">;
inline constexpr std::string_view PAGE_WEEKS_KEY =
    utf8<u8"点: その週の勝率 (線はひとつ前の点から)、棒: 試合数 (最多で">;
inline constexpr std::string_view PAGE_DAYS_KEY_END = utf8<u8"試合)">;
inline constexpr std::string_view PAGE_LEFT_OUT = utf8<u8"。これより前の試合 (描いていません): ">;
inline constexpr std::string_view PAGE_NO_DATES = utf8<
    u8"日付のある試合がありません (日付は記録した時刻から、この機能より前の試合にはありません)">;
inline constexpr std::string_view PAGE_SESSIONS = utf8<u8"セッション (新しい順)">;
inline constexpr std::string_view PAGE_SESSION_NUMBER = utf8<u8"番号">;
inline constexpr std::string_view PAGE_SESSION_START = utf8<u8"開始">;
inline constexpr std::string_view PAGE_SESSION_MATCHES = utf8<u8"試合">;
inline constexpr std::string_view PAGE_SESSION_RECORD = utf8<u8"勝-敗">;
inline constexpr std::string_view PAGE_SESSION_RATE = utf8<u8"勝率">;
inline constexpr std::string_view PAGE_SESSION_INTERVAL = utf8<u8"95%区間">;
inline constexpr std::string_view PAGE_SESSIONS_EARLIER = utf8<u8"これより古いセッション: ">;
inline constexpr std::string_view PAGE_UNDATED =
    utf8<u8"日付のない試合 (日ごと・セッションには入りません): ">;
