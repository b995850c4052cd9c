// What the program shows, typed in UTF-8 as a player reads it; session.h converts it.
#pragma once

#include <string>

namespace text {

inline const std::string MAIN_MENU = "\n\n1:勝敗カウント　2:勝率出力　3:終了\n";
inline const std::string FAREWELL = "終了します\n";
inline const std::string BACK = "戻ります\n";

inline const std::string ROSTER =
    "a:霊夢　　　b:魔理沙　　c:咲夜　　　d:アリス　　e:パチュリー f:妖夢\n"
    "g:レミリア　h:幽々子　　i:紫　　　　j:萃香　　　k:美鈴　　　";

inline const std::string ASK_OWN =
    "勝敗をカウントします\n使用キャラを選択して下さい\n" + ROSTER + "l:戻る\n";
inline const std::string ASK_OPPONENT =
    "\n対戦相手のキャラを選択して下さい\n" + ROSTER + " l:戻る\n";
inline const std::string ASK_OUTCOME =
    "\n勝敗結果を入力して下さい\n1:勝ち　　　2:負け　　　3:キャンセル\n";
inline const std::string CANCELLED = "キャンセルしました\n";
inline const std::string NOT_RECORDED = "記録できませんでした\n";
inline const std::string CANNOT_OPEN = "score.txtを開けませんでした\n";
inline const std::string CANNOT_OPEN_UTF16 =
    "score.txtはUTF-16で保存されているので開けません\nUTF-8かShift_JISで保存し直して下さい\n";

inline const std::string ASK_SELECTION =
    "勝率を表示します\n使用キャラを選択して下さい\n" + ROSTER + "l:全キャラ　m:戻る\n";
inline const std::string ASK_COUNT =
    "計算の対象にする最新試合数を入力して下さい\n(全試合の場合はaを入力)\n";
inline const std::string ODD_VALUE = "みょんな値が入力されました\n戻ります";

/// The three questions of one match, up to the outcome prompt.
inline const std::string ASK_MATCH = ASK_OWN + ASK_OPPONENT + ASK_OUTCOME;

/// The console echo of a recorded match, given its log line without the line end.
inline std::string echo(const std::string& line) { return "\n\n" + line + "\n\n\n"; }

}  // namespace text
