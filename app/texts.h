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

// The command line. Messages that name what was wrong end in ": " and are followed by it.
inline constexpr std::string_view HELP = shift_jis<
    u8"使い方:\n"
    u8"  matchup                               メニューで記録と勝率表示\n"
    u8"  matchup record 自キャラ 相手 win|loss  1試合を記録し、その行を表示\n"
    u8"  matchup undo [--yes]                  最後に記録した1試合を取り消す\n"
    u8"  matchup report [--own C] [--last N] [--format text|csv|json]\n"
    u8"                                        相手ごとの勝敗、勝率、連勝と連敗\n"
    u8"  matchup matrix [--last N] [--format text|csv|json]\n"
    u8"                                        全キャラ対全キャラの勝敗表\n"
    u8"  matchup export [--format csv|json]    全試合を記録順に書き出す\n"
    u8"  matchup html [--own C] [--last N] [-o FILE]\n"
    u8"                                        相性表と勝率の推移のページ (HTML)\n"
    u8"  matchup --help | -h                   この説明\n"
    u8"  matchup --version                     版を表示\n"
    u8"\n"
    u8"どのコマンドにも --log PATH (記録ファイル、既定は今のフォルダのscore.txt)。\n"
    u8"キャラはa～kか名前: a:霊夢 b:魔理沙 c:咲夜 d:アリス e:パチュリー f:妖夢\n"
    u8"g:レミリア h:幽々子 i:紫 j:萃香 k:美鈴。--own にはlかall (全キャラ) も使えます。\n"
    u8"--last N は最新N試合だけを計算の対象にします (既定は全試合)。\n">;
inline constexpr std::string_view SEE_HELP = shift_jis<u8"matchup --help を参照してください\n">;
inline constexpr std::string_view UNKNOWN_COMMAND = shift_jis<u8"不明なコマンドです: ">;
inline constexpr std::string_view UNKNOWN_OPTION = shift_jis<u8"このコマンドにないオプションです: ">;
inline constexpr std::string_view MISSING_VALUE = shift_jis<u8"値がありません: ">;
inline constexpr std::string_view BAD_CHARACTER = shift_jis<u8"キャラはa～kか名前で指定して下さい: ">;
inline constexpr std::string_view BAD_SELECTION =
    shift_jis<u8"--own はa～k、名前、lかallで指定して下さい: ">;
inline constexpr std::string_view BAD_COUNT = shift_jis<u8"--last には0以上の整数を指定して下さい: ">;
inline constexpr std::string_view BAD_OUTCOME = shift_jis<u8"勝敗はwinかlossで指定して下さい: ">;
inline constexpr std::string_view BAD_FORMAT = shift_jis<u8"このコマンドにない形式です: ">;
inline constexpr std::string_view EXTRA_ARGUMENT = shift_jis<u8"余分な引数です: ">;
inline constexpr std::string_view MISSING_ARGUMENTS =
    shift_jis<u8"record には自キャラ、相手、win|lossを指定して下さい: ">;

// Runtime failures, behind the log's path and ": ".
inline constexpr std::string_view OPEN_FAILED = shift_jis<u8"開けませんでした\n">;
inline constexpr std::string_view READ_FAILED = shift_jis<u8"読めませんでした\n">;
inline constexpr std::string_view PAGE_NOT_WRITTEN = shift_jis<u8"ページを書き込めませんでした\n">;
inline constexpr std::string_view WRITE_FAILED = shift_jis<u8"記録できませんでした\n">;

// Undo.
inline constexpr std::string_view UNDO_EMPTY = shift_jis<u8"試合の記録がありません\n">;
inline constexpr std::string_view UNDO_NOT_MATCH =
    shift_jis<u8"最後の行はmatchupが記録した形ではないので取り消しません\n">;
inline constexpr std::string_view UNDO_HIDDEN =
    shift_jis<u8"途中に0x1Aがあり、その先が読まれないので取り消しません\n">;
inline constexpr std::string_view UNDO_CHANGED =
    shift_jis<u8"確認の間に記録が変わったので取り消しません\n">;
inline constexpr std::string_view UNDO_NO_TERMINAL =
    shift_jis<u8"確認できないので取り消しません (確認なしで取り消すには --yes)\n">;
inline constexpr std::string_view UNDO_ASK = shift_jis<u8"この試合を取り消しますか? (y/N) ">;
inline constexpr std::string_view UNDO_KEPT = shift_jis<u8"取り消しませんでした\n">;
inline constexpr std::string_view UNDO_DONE = shift_jis<u8"取り消しました:\n">;
