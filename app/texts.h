// Everything the menus and dialogs say, in the program's Shift_JIS.
#pragma once

#include <string_view>

#include "log/shift_jis.h"

// The main menu.
inline constexpr std::string_view MAIN_MENU =
    shift_jis<u8"\n\n1:勝敗カウント　2:勝率出力　3:終了\n">;
inline constexpr std::string_view FAREWELL = shift_jis<u8"終了します\n">;
inline constexpr std::string_view CANNOT_OPEN = shift_jis<u8"score.txtを開けませんでした\n">;
/// Shown only where a stop on an error would close the window with the message in it.
inline constexpr std::string_view PRESS_ENTER = shift_jis<u8"Enterキーを押すと終了します\n">;

// Both dialogs, when they ask for the player's character.
inline constexpr std::string_view CHOOSE_OWN = shift_jis<u8"使用キャラを選択して下さい\n">;
/// The first line and a half of every character menu; each dialog ends it with its own keys.
inline constexpr std::string_view ROSTER_MENU = shift_jis<
    u8"a:霊夢　　　b:魔理沙　　c:咲夜　　　d:アリス　　e:パチュリー f:妖夢\n"
    u8"g:レミリア　h:幽々子　　i:紫　　　　j:萃香　　　k:美鈴　　　">;
inline constexpr std::string_view GOING_BACK = shift_jis<u8"戻ります\n">;

// The match entry.
inline constexpr std::string_view RECORD_HEADER = shift_jis<u8"勝敗をカウントします\n">;
inline constexpr std::string_view OWN_KEYS = shift_jis<u8"l:戻る\n">;
inline constexpr std::string_view CHOOSE_OPPONENT =
    shift_jis<u8"\n対戦相手のキャラを選択して下さい\n">;
inline constexpr std::string_view OPPONENT_KEYS = shift_jis<u8" l:戻る\n">;
inline constexpr std::string_view CHOOSE_OUTCOME = shift_jis<u8"\n勝敗結果を入力して下さい\n">;
inline constexpr std::string_view OUTCOME_MENU =
    shift_jis<u8"1:勝ち　　　2:負け　　　3:キャンセル\n">;
inline constexpr std::string_view CANCELLED = shift_jis<u8"キャンセルしました\n">;
inline constexpr std::string_view NOT_RECORDED = shift_jis<u8"記録できませんでした\n">;

// The win-rate dialog.
inline constexpr std::string_view RATE_HEADER = shift_jis<u8"勝率を表示します\n">;
inline constexpr std::string_view SELECTION_KEYS = shift_jis<u8"l:全キャラ　m:戻る\n">;
inline constexpr std::string_view ASK_COUNT =
    shift_jis<u8"計算の対象にする最新試合数を入力して下さい\n(全試合の場合はaを入力)\n">;
/// Without a line end: the main menu's blank lines follow.
inline constexpr std::string_view ODD_VALUE = shift_jis<u8"みょんな値が入力されました\n戻ります">;
inline constexpr std::string_view CANNOT_READ = shift_jis<u8"score.txtを読めませんでした\n">;
