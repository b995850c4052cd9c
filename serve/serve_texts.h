// What the server says to a browser, in UTF-8: the refusals of its doors. The refusals it shares
// with the command line (a wrong character, an undo refused) are the command line's own texts.
#pragma once

#include <string_view>

inline constexpr std::string_view WRONG_HOST = "このアドレスの要求は受け付けません";
inline constexpr std::string_view WRONG_TOKEN =
    "記録を変える要求には起動時に表示した合言葉 (token) が要ります";
/// A token that was this program's once: an address from an earlier start, or from before
/// --new-token, kept in a tab, a browser source or a button.
inline constexpr std::string_view STALE_TOKEN =
    "このアドレスの合言葉 (token) は今の matchup serve のものではありません。"
    "前に起動したときのアドレスか、--new-token で合言葉を作り直す前のアドレスです。"
    "matchup serve を起動した画面に今表示されているアドレスを開き直して下さい"
    " (ブラウザソースやボタンに登録したアドレスも入れ替えて下さい)";
/// From the network, where every page and every read is behind the secret.
inline constexpr std::string_view LAN_NEEDS_TOKEN =
    "ネットワークから開くには合言葉 (token) が要ります。"
    "matchup serve --lan が表示したQRコードかアドレスから開いて下さい";
inline constexpr std::string_view WRONG_ORIGIN = "ほかのページからの要求は受け付けません";
inline constexpr std::string_view NO_SUCH_ROUTE = "そのページはありません";
inline constexpr std::string_view WRONG_METHOD = "その方法 (method) では受け付けません";
inline constexpr std::string_view BAD_BODY = "本文は文字列だけのJSONのオブジェクトで送って下さい";
inline constexpr std::string_view BAD_QUERY = "アドレスの指定が読めません: ";
inline constexpr std::string_view UNDO_NO_LINE = "取り消す行 (line) を送って下さい";
inline constexpr std::string_view HEADER_TOO_LARGE = "要求のヘッダーが大きすぎます";
inline constexpr std::string_view BODY_TOO_LARGE = "要求の本文が大きすぎます";
inline constexpr std::string_view MALFORMED = "HTTPの要求として読めません";
inline constexpr std::string_view TOO_MANY_STREAMS = "更新の通知を受けている接続が多すぎます";
inline constexpr std::string_view TOO_MANY_CONNECTIONS = "接続が多すぎます";
inline constexpr std::string_view TWO_HOSTS = "Host が二つ以上ある要求は受け付けません";
inline constexpr std::string_view BAD_PRESS_KEY =
    "Idempotency-Key は16から64文字の英数字か - か _ で送って下さい";
inline constexpr std::string_view PRESS_KEY_REUSED =
    "この Idempotency-Key はほかの要求に使われています";
inline constexpr std::string_view LOCK_BUSY =
    "ほかのプログラムが記録ファイルを使い続けているため、何も書かずにやめました。"
    "少し待ってからもう一度どうぞ";
inline constexpr std::string_view BAD_WINDOW =
    "window はsession、today、allかlast:Nで指定して下さい: ";
/// The page and the report take a window chosen by date alone; last=N says the rest.
inline constexpr std::string_view BAD_DATED_WINDOW = "window はsessionかtodayで指定して下さい: ";
inline constexpr std::string_view SESSION_NOT_MARKED = "セッションの区切りを書けませんでした";
inline constexpr std::string_view SESSION_NO_MARK =
    "取り消すセッションの区切り (mark) を送って下さい";
/// The latest mark is not the one the page made: another made one since, or took it back.
inline constexpr std::string_view SESSION_MARK_CHANGED =
    "最後のセッションの区切りはこのページで付けたものではなくなったので、取り消しませんでした";
inline constexpr std::string_view SESSION_NOT_UNMARKED = "セッションの区切りを取り消せませんでした";
inline constexpr std::string_view LAUNCH_TAKEN =
    "このアドレスで開けるのは起動してから1分の間に1回だけです。"
    "matchup serve を起動した画面に表示されたアドレスを開いて下さい";
// The overlay's address, each text followed by the value refused.
inline constexpr std::string_view OVERLAY_UNKNOWN =
    "overlay にない指定です (使えるのは own、opponent、window、count、layout、text、size、fit、"
    "color、font、outline、align、animate): ";
inline constexpr std::string_view BAD_LAYOUT = "layout はline、cardかformで指定して下さい: ";
inline constexpr std::string_view BAD_FORM_COUNT = "count は1から50までの数で指定して下さい: ";
inline constexpr std::string_view BAD_SIZE =
    "size は1から1000までの数 (文字の高さのピクセル) で指定して下さい: ";
inline constexpr std::string_view BAD_FIT = "fit はautoかnoneで指定して下さい: ";
inline constexpr std::string_view BAD_COLOR =
    "color はCSSの色 (white、#ffcc00、rgb(255 204 0) など) で指定して下さい: ";
inline constexpr std::string_view BAD_FONT =
    "font はフォントの名前 (文字、数字、空白、-、カンマ) で指定して下さい: ";
inline constexpr std::string_view BAD_OUTLINE =
    "outline は0から20までの数 (縁取りのピクセル) で指定して下さい: ";
inline constexpr std::string_view BAD_ALIGN = "align はleft、centerかrightで指定して下さい: ";
inline constexpr std::string_view BAD_ANIMATE = "animate は0か1で指定して下さい: ";
inline constexpr std::string_view BAD_TEMPLATE =
    "text の {} に使えるのは {own} {opponent} {wins} {losses} {rate} {run} {form} "
    "{session_wins} {session_losses} {session_rate} {session_run} です ({{ と }} は括弧そのもの): ";
inline constexpr std::string_view TEMPLATE_WITH_LAYOUT =
    "text は layout=line (指定なし) のときに使えます: layout=";
/// What each text file holds, for the app's streaming panel, in the order of TEXT_FILE_NAMES.
inline constexpr std::string_view TEXT_FILE_HOLDS[] = {
    "このセッションの勝ち数、負け数と勝率 (全キャラ)",
    "記録全体の勝ち数、負け数と勝率 (全キャラ)",
    "最後の試合: 自キャラ vs 相手と勝敗",
    "記録全体の今の連勝か連敗",
    "最後の試合の自キャラと相手の、記録全体での成績",
};
