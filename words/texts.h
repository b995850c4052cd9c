// Everything the menus and dialogs say, in the program's Shift_JIS.
#pragma once

#include <string_view>

#include "base/shift_jis.h"

// The main menu.
inline constexpr TextForms MAIN_MENU = text_forms<u8"\n\n1:勝敗カウント　2:勝率出力　3:終了\n">;
inline constexpr TextForms FAREWELL = text_forms<u8"終了します\n">;
inline constexpr TextForms CANNOT_OPEN = text_forms<u8"score.txtを開けませんでした\n">;
/// The same for a log named by --log or MATCHUP_LOG, behind its path.
inline constexpr TextForms CANNOT_OPEN_NAMED = text_forms<u8"を開けませんでした\n">;
/// A log in UTF-16, behind its path: refused, not read as next to nothing nor written in a second
/// encoding.
inline constexpr TextForms CANNOT_OPEN_UTF16 =
    text_forms<u8"はUTF-16で保存されているので開けません\nUTF-8かShift_JISで保存し直して下さい\n">;
/// Shown only where a stop on an error would close the window with the message in it.
inline constexpr TextForms PRESS_ENTER = text_forms<u8"Enterキーを押すと終了します\n">;

// Both dialogs, when they ask for the player's character.
inline constexpr TextForms CHOOSE_OWN = text_forms<u8"使用キャラを選択して下さい\n">;
/// The first line and a half of every character menu; each dialog ends it with its own keys.
inline constexpr TextForms ROSTER_MENU = text_forms<
    u8"a:霊夢　　　b:魔理沙　　c:咲夜　　　d:アリス　　e:パチュリー f:妖夢\n"
    u8"g:レミリア　h:幽々子　　i:紫　　　　j:萃香　　　k:美鈴　　　">;
inline constexpr TextForms GOING_BACK = text_forms<u8"戻ります\n">;

// The match entry.
inline constexpr TextForms RECORD_HEADER = text_forms<u8"勝敗をカウントします\n">;
inline constexpr TextForms OWN_KEYS = text_forms<u8"l:戻る\n">;
inline constexpr TextForms CHOOSE_OPPONENT = text_forms<u8"\n対戦相手のキャラを選択して下さい\n">;
inline constexpr TextForms OPPONENT_KEYS = text_forms<u8" l:戻る\n">;
inline constexpr TextForms CHOOSE_OUTCOME = text_forms<u8"\n勝敗結果を入力して下さい\n">;
inline constexpr TextForms OUTCOME_MENU = text_forms<u8"1:勝ち　　　2:負け　　　3:キャンセル\n">;
inline constexpr TextForms CANCELLED = text_forms<u8"キャンセルしました\n">;
inline constexpr TextForms NOT_RECORDED = text_forms<u8"記録できませんでした\n">;

// The win-rate dialog.
inline constexpr TextForms RATE_HEADER = text_forms<u8"勝率を表示します\n">;
inline constexpr TextForms SELECTION_KEYS = text_forms<u8"l:全キャラ　m:戻る\n">;
inline constexpr TextForms ASK_COUNT =
    text_forms<u8"計算の対象にする最新試合数を入力して下さい\n(全試合の場合はaを入力)\n">;
/// Without a line end: the main menu's blank lines follow.
inline constexpr TextForms ODD_VALUE = text_forms<u8"みょんな値が入力されました\n戻ります">;
inline constexpr TextForms CANNOT_READ = text_forms<u8"score.txtを読めませんでした\n">;

// The command line. Messages that name what was wrong end in ": " and are followed by it.
inline constexpr TextForms HELP = text_forms<
    u8"使い方:\n"
    u8"  matchup [--log PATH]                  メニューで記録と勝率表示\n"
    u8"  matchup record 自キャラ 相手 win|loss  1試合を記録し、その行を表示\n"
    u8"                 [--vs 名前]            (--vs: 対戦者の名前も保存)\n"
    u8"  matchup undo [--yes|-y]               最後に記録した1試合を取り消す\n"
    u8"  matchup report [--own C] [範囲] [絞り込み] [--min N] [--format text|csv|json]\n"
    u8"                 [--by rival]\n"
    u8"                                        相手ごとの勝敗、勝率と95%区間、得意と苦手、\n"
    u8"                                        連勝と連敗、最近の10試合\n"
    u8"  matchup matrix [範囲] [絞り込み] [--all] [--format text|csv|json]\n"
    u8"                 [--color auto|always|never]\n"
    u8"                                        全キャラ対全キャラの勝敗表\n"
    u8"  matchup export [--from N] [--to M] [絞り込み] [--format csv|json]\n"
    u8"                                        試合を記録順に書き出す (日付と対戦者も)\n"
    u8"  matchup html [--own C] [範囲] [絞り込み] [--min N] [--by rival]\n"
    u8"               [-o FILE]\n"
    u8"                                        相性表と勝率の推移のページ (HTML)\n"
    u8"  matchup check [--fix]                 日付のある行と、どの行にも合わない日付を数える\n"
    u8"                                        (--fix: 日付を行に合わせて書き直す)\n"
    u8"  matchup note [自キャラ 相手 [メモ|--clear]]\n"
    u8"                                        相手ごとのメモの一覧、表示、保存、削除\n"
    u8"                                        (自キャラを - にするとどの自キャラでも)\n"
    u8"  matchup completions bash|zsh|fish|powershell\n"
    u8"                                        シェルの補完スクリプトを表示\n"
    u8"  matchup serve [--port N] [--open] [--files DIR] [--new-token]\n"
    u8"                [--lan [ADDRESS]]\n"
    u8"                                        ブラウザで記録と成績、配信用のオーバーレイ\n"
    u8"                                        (合言葉は設定フォルダのmatchup/tokenに保存して\n"
    u8"                                        次の起動でも同じアドレス。--new-token: 作り直す。\n"
    u8"                                        --lan: 同じネットワークのスマートフォンからも)\n"
    u8"  matchup --help | -h                   この説明\n"
    u8"  matchup --version                     版を表示\n"
    u8"\n"
    u8"どのコマンドにも --log PATH (記録ファイル、既定は環境変数MATCHUP_LOGか\n"
    u8"今のフォルダのscore.txt)。\n"
    u8"キャラはa～kか名前: a:霊夢 b:魔理沙 c:咲夜 d:アリス e:パチュリー f:妖夢\n"
    u8"g:レミリア h:幽々子 i:紫 j:萃香 k:美鈴。--own にはlかall (全キャラ) も使えます。\n"
    u8"勝敗はwin、w、1、勝ちかloss、l、2、負け。\n"
    u8"範囲は [--from N] [--to M] [--last K]: N行目からM行目まで (exportの番号)、\n"
    u8"そのうち最新K試合だけを計算の対象にします (既定は全試合)。\n"
    u8"絞り込みは [--since 日付] [--until 日付] [--today] [--week] [--session [N]]\n"
    u8"[--gap 時間] [--rival 名前]: 日付はYYYY-MM-DDでこの端末の時刻の日付 (両端を含む)、\n"
    u8"--week は今週の月曜から今日まで、--session は最新のセッション、--session N は\n"
    u8"最新からN番目 (間が --gap 未満の試合のひと続き、既定は3h、90mや1h30mとも)、\n"
    u8"--rival は対戦者の名前 (record --vs)。日付で絞ると日付のない試合は除き、その数を示します。\n"
    u8"--min N は得意と苦手に挙げる相手の最少試合数 (既定は5)。\n"
    u8"--by rival は相手キャラではなく対戦者 (record --vs の名前) ごとに数えます\n"
    u8"(htmlではページの最後に対戦者ごとの表)。\n"
    u8"--all は試合のない行と列も表に出します (端末の幅に合わせた表で)。\n">;
inline constexpr TextForms SEE_HELP = text_forms<u8"matchup --help を参照してください\n">;
inline constexpr TextForms UNKNOWN_COMMAND = text_forms<u8"不明なコマンドです: ">;
inline constexpr TextForms UNKNOWN_OPTION = text_forms<u8"このコマンドにないオプションです: ">;
inline constexpr TextForms MISSING_VALUE = text_forms<u8"値がありません: ">;
inline constexpr TextForms BAD_CHARACTER = text_forms<u8"キャラはa～kか名前で指定して下さい: ">;
inline constexpr TextForms BAD_SELECTION =
    text_forms<u8"--own はa～k、名前、lかallで指定して下さい: ">;
inline constexpr TextForms BAD_COUNT = text_forms<u8"--last には0以上の整数を指定して下さい: ">;
inline constexpr TextForms BAD_FROM = text_forms<u8"--from には1以上の行番号を指定して下さい: ">;
inline constexpr TextForms BAD_TO = text_forms<u8"--to には1以上の行番号を指定して下さい: ">;
inline constexpr TextForms BAD_RANGE = text_forms<u8"--from の行番号が --to より後ろです: ">;
inline constexpr TextForms BAD_LEAST = text_forms<u8"--min には0以上の整数を指定して下さい: ">;
inline constexpr TextForms BAD_OUTCOME =
    text_forms<u8"勝敗はwin、w、1、勝ちかloss、l、2、負けで指定して下さい: ">;
inline constexpr TextForms BAD_COLOUR =
    text_forms<u8"--color はauto、always、neverで指定して下さい: ">;
inline constexpr TextForms BAD_SHELL =
    text_forms<u8"シェルはbash、zsh、fish、powershellで指定して下さい: ">;
/// After UNKNOWN_COMMAND, on a line of its own, followed by the command's name.
inline constexpr TextForms DID_YOU_MEAN = text_forms<u8"もしかして: ">;
inline constexpr TextForms BAD_FORMAT = text_forms<u8"このコマンドにない形式です: ">;
inline constexpr TextForms BAD_PORT = text_forms<u8"--port には0～65535の整数を指定して下さい: ">;
inline constexpr TextForms EXTRA_ARGUMENT = text_forms<u8"余分な引数です: ">;
inline constexpr TextForms BAD_SINCE =
    text_forms<u8"--since には日付をYYYY-MM-DD (2026-12-25のように) で指定して下さい: ">;
inline constexpr TextForms BAD_UNTIL =
    text_forms<u8"--until には日付をYYYY-MM-DD (2026-12-25のように) で指定して下さい: ">;
inline constexpr TextForms BAD_DATE_RANGE = text_forms<u8"--since の日付が --until より後ろです: ">;
inline constexpr TextForms BAD_SESSION =
    text_forms<u8"--session には1以上の整数 (1が最新) を指定して下さい: ">;
inline constexpr TextForms BAD_GAP =
    text_forms<u8"--gap には時間を3h、90m、1h30mのように (1秒から720時間まで) 指定して下さい: ">;
inline constexpr TextForms GAP_WITHOUT_SESSION =
    text_forms<u8"--gap は --session と一緒に指定して下さい: ">;
/// Followed by the two options, "--today --week".
inline constexpr TextForms OPTIONS_CONFLICT = text_forms<u8"一緒に指定できないオプションです: ">;
inline constexpr TextForms BAD_RIVAL_NAME =
    text_forms<u8"--rival には対戦者の名前 (UTF-8で64文字まで、タブと改行なし) を指定して下さい: ">;
inline constexpr TextForms BAD_BY = text_forms<u8"--by にはrival (対戦者ごと) を指定して下さい: ">;
// A rival's name (record --vs, and the app's field), as rival_name_fault judges it.
inline constexpr TextForms RIVAL_EMPTY = text_forms<u8"対戦者の名前が空です: ">;
inline constexpr TextForms RIVAL_NOT_UTF8 = text_forms<u8"対戦者の名前がUTF-8ではありません: ">;
inline constexpr TextForms RIVAL_TOO_LONG = text_forms<u8"対戦者の名前は64文字までです: ">;
inline constexpr TextForms RIVAL_CONTROL =
    text_forms<u8"対戦者の名前にタブや改行などの制御文字は使えません: ">;
inline constexpr TextForms RIVAL_EDGE_SPACE =
    text_forms<u8"対戦者の名前の最初と最後に空白は使えません: ">;
// A note per matchup, as note_fault judges it, and what the note command takes.
inline constexpr TextForms NOTE_EMPTY = text_forms<u8"メモが空です (消すには --clear): ">;
inline constexpr TextForms NOTE_NOT_UTF8 = text_forms<u8"メモがUTF-8ではありません: ">;
inline constexpr TextForms NOTE_TOO_LONG = text_forms<u8"メモは500文字までです: ">;
inline constexpr TextForms NOTE_CONTROL =
    text_forms<u8"メモに改行とタブ以外の制御文字は使えません: ">;
inline constexpr TextForms MISSING_NOTE_PAIRING =
    text_forms<u8"note には自キャラ (どの自キャラでもなら -) と相手を指定して下さい: ">;
inline constexpr TextForms BAD_NOTE_OWN =
    text_forms<u8"自キャラはa～kか名前、どの自キャラでもなら - で指定して下さい: ">;
inline constexpr TextForms NOTE_AND_CLEAR = text_forms<u8"--clear とメモは一緒に指定できません: ">;
// Whole messages, with nothing typed to show after them.
inline constexpr TextForms MISSING_RECORD_ARGUMENTS =
    text_forms<u8"record には自キャラ、相手、勝敗 (winかloss) の3つを指定して下さい">;
inline constexpr TextForms MISSING_SHELL =
    text_forms<u8"completions にはシェル (bash、zsh、fish、powershell) を指定して下さい">;
inline constexpr TextForms HTML_TO_TERMINAL = text_forms<
    u8"ページ (HTML) は画面に出しません: -o FILE でファイルに書き出すか、"
    u8"matchup html > FILE として下さい">;

// The words of an outcome in Japanese, as a player may type them: the log's own (WIN and LOSS,
// log/roster.h) and these.
inline constexpr TextForms WIN_WORD_LONG = text_forms<u8"勝ち">;
inline constexpr TextForms LOSS_WORD_LONG = text_forms<u8"負け">;

// Runtime failures, behind the log's path and ": ".
inline constexpr TextForms OPEN_FAILED = text_forms<u8"開けませんでした\n">;
inline constexpr TextForms LOG_IN_UTF16 = text_forms<
    u8"UTF-16で保存されているので読み書きしません (UTF-8かShift_JISで保存し直して下さい)\n">;
inline constexpr TextForms READ_FAILED = text_forms<u8"読めませんでした\n">;
inline constexpr TextForms NO_LOG = text_forms<u8"記録ファイルがありません\n">;
inline constexpr TextForms PAGE_NOT_WRITTEN = text_forms<u8"ページを書き込めませんでした\n">;
/// Behind the path typed after -o.
inline constexpr TextForms OUTPUT_IS_LOG =
    text_forms<u8"記録ファイルそのものなので出力先にできません\n">;
/// Behind the log's path.
inline constexpr TextForms OUTPUT_INTO_LOG =
    text_forms<u8"標準出力が記録ファイルそのものなので出力しません\n">;
/// Alone: standard output took not all of what was written to it.
inline constexpr TextForms OUTPUT_CUT = text_forms<u8"標準出力に最後まで書き込めませんでした\n">;
/// Behind the log's path, for a command that did what it was asked.
inline constexpr TextForms RECORDED_NOT_SHOWN =
    text_forms<u8"記録しましたが、記録した行を表示できませんでした\n">;
inline constexpr TextForms UNDONE_NOT_SHOWN =
    text_forms<u8"取り消しましたが、取り消した行を表示できませんでした\n">;
inline constexpr TextForms WRITE_FAILED = text_forms<u8"記録できませんでした\n">;
// check: the dates beside the log against its lines.
inline constexpr TextForms CHECK_DATED = text_forms<u8"日付のある行: ">;
/// Around the count of all lines, behind the dated ones.
inline constexpr TextForms CHECK_ALL_BEFORE = text_forms<u8" (全">;
inline constexpr TextForms CHECK_ALL_AFTER = text_forms<u8"行)\n">;
inline constexpr TextForms CHECK_UNMATCHED = text_forms<u8"どの行にも合わない日付: ">;
inline constexpr TextForms CHECK_NOT_UNDERSTOOD = text_forms<u8"日付として読めない行: ">;
inline constexpr TextForms CHECK_FIXED = text_forms<u8"日付を行に合わせて書き直しました\n">;
inline constexpr TextForms CHECK_NOT_FIXED = text_forms<u8"日付を書き直せませんでした\n">;
inline constexpr TextForms FACTS_UNREADABLE = text_forms<u8"日付を読めませんでした\n">;
/// The same where a rival was named, whose name went with the date.
inline constexpr TextForms RIVAL_NOT_KEPT =
    text_forms<u8"試合は記録しましたが、日付と対戦者の名前は保存できませんでした\n">;
// note, behind the notes file's path and ": " where something failed.
inline constexpr TextForms NOTES_UNREADABLE = text_forms<u8"メモを読めませんでした\n">;
inline constexpr TextForms NOTES_NOT_WRITTEN = text_forms<u8"メモを書き込めませんでした\n">;
inline constexpr TextForms NOTES_ON_LOG =
    text_forms<u8"記録ファイルそのものなのでメモを書き込みません\n">;
/// Followed by the pairing, "霊夢 対 魔理沙".
inline constexpr TextForms NOTE_SAVED = text_forms<u8"メモを保存しました: ">;
inline constexpr TextForms NOTE_CLEARED = text_forms<u8"メモを消しました: ">;
inline constexpr TextForms NOTE_NOT_THERE = text_forms<u8"消すメモはありません: ">;
inline constexpr TextForms NOTES_NONE = text_forms<u8"メモはありません\n">;
/// Where a note's own character is any: "どの自キャラでも 対 魔理沙".
inline constexpr TextForms NOTE_ANY_OWN = text_forms<u8"どの自キャラでも">;
inline constexpr TextForms NOTE_VERSUS = text_forms<u8" 対 ">;
/// Lines of notes that are no note, kept as they are: "メモとして読めない行: 2".
inline constexpr TextForms NOTES_NOT_UNDERSTOOD = text_forms<u8"メモとして読めない行: ">;
/// The match is in the log, but its date could not go into the facts file beside it.
inline constexpr TextForms DATE_NOT_KEPT =
    text_forms<u8"試合は記録しましたが、日付は保存できませんでした\n">;

// Serve, behind the program's name and ": ".
inline constexpr TextForms SERVE_NO_SECRET =
    text_forms<u8"乱数が得られないので合言葉を作れませんでした\n">;
/// Before the overlay's address, on the line after the app's.
inline constexpr TextForms SERVE_OVERLAY_ADDRESS =
    text_forms<u8"オーバーレイ (配信のブラウザ画面に): ">;
/// After it: where the rest of its choices are.
inline constexpr TextForms SERVE_OVERLAY_CHOICES =
    text_forms<u8"   キャラ、相手、表示の形はアプリの配信用で選べます">;
inline constexpr TextForms SERVE_NO_PORT = text_forms<u8"このポートで待ち受けできませんでした: ">;
inline constexpr TextForms SERVE_OTHER_PORT = text_forms<
    u8"ほかのプログラムが使っているかもしれません。"
    u8"--port N で別のポートを選べます (0ならどれか空いているポート)\n">;
inline constexpr TextForms SERVE_TOKEN_UNTRUSTED = text_forms<
    u8"保存した合言葉のファイルは信用できないので、新しい合言葉を作りました"
    u8" (前のアドレスはもう使えません): ">;
inline constexpr TextForms SERVE_TOKEN_LINK = text_forms<u8"リンクかファイルでないもの">;
inline constexpr TextForms SERVE_TOKEN_OTHERS = text_forms<u8"ほかのユーザーも読める">;
inline constexpr TextForms SERVE_TOKEN_INVALID = text_forms<u8"合言葉として読めない">;
inline constexpr TextForms SERVE_TOKEN_UNREADABLE = text_forms<u8"読めない">;
inline constexpr TextForms SERVE_TOKEN_RENEWED =
    text_forms<u8"新しい合言葉を作りました。前のアドレスはもう使えません: ">;
inline constexpr TextForms SERVE_TOKEN_NOT_KEPT =
    text_forms<u8"合言葉を保存できなかったので、次の起動ではアドレスが変わります: ">;
inline constexpr TextForms SERVE_NO_FILES =
    text_forms<u8"テキストファイルを書き込めませんでした: ">;
inline constexpr TextForms SERVE_FILES_ON_LOG =
    text_forms<u8"テキストファイルが記録ファイルと同じになるので書き込みません: ">;
inline constexpr TextForms SERVE_NO_FILES_FOLDER =
    text_forms<u8"テキストファイルのフォルダを作れませんでした: ">;
inline constexpr TextForms SERVE_FILE_NOT_REGULAR =
    text_forms<u8"リンクかフォルダなどで、ファイルではないので書き込みません: ">;
inline constexpr TextForms SERVE_FILES_AGAIN =
    text_forms<u8"テキストファイルをまた書き込めるようになりました: ">;
inline constexpr TextForms SERVE_NOT_BUILT = text_forms<
    u8"このmatchupはserveなしで作られているので使えません\n"
    u8"libboost-devとnlohmann-json3-devを入れてから作り直して下さい\n">;
// Serve --lan: what a phone opens, and who came from the network.
inline constexpr TextForms SERVE_LAN_ADDRESS =
    text_forms<u8"スマートフォンから (同じネットワークで、このQRコードかアドレスを開く):\n">;
inline constexpr TextForms SERVE_LAN_CHOSEN =
    text_forms<u8"ネットワークのアドレスはこれを使います: ">;
inline constexpr TextForms SERVE_LAN_OTHERS =
    text_forms<u8"ほかにもあります (--lan ADDRESS で選べます): ">;
inline constexpr TextForms SERVE_LAN_NO_CODE_CONSOLE = text_forms<
    u8"この端末はUTF-8ではないのでQRコードは表示しません。"
    u8"上のアドレスをスマートフォンで開くか、アプリのQRコードを読んで下さい\n">;
inline constexpr TextForms SERVE_LAN_NO_CODE_LIBRARY = text_forms<
    u8"このmatchupはQRコードなしで作られています。"
    u8"上のアドレスをスマートフォンで開いて下さい (QRコードには次を入れて作り直す): ">;
inline constexpr TextForms SERVE_LAN_NONE = text_forms<
    u8"ネットワークのアドレス (動いているインターフェースのプライベートIPv4) が見つかりません。"
    u8"--lan ADDRESS で指定して下さい\n">;
inline constexpr TextForms SERVE_LAN_BAD_ADDRESS =
    text_forms<u8"--lan のアドレスは192.168.1.20のようなIPv4で指定して下さい: ">;
inline constexpr TextForms SERVE_LAN_NO_PORT =
    text_forms<u8"このアドレスで待ち受けできませんでした (このコンピューターのアドレスですか?): ">;
inline constexpr TextForms SERVE_LAN_REQUEST = text_forms<u8"ネットワークから: ">;

// Undo.
inline constexpr TextForms UNDO_EMPTY = text_forms<u8"試合の記録がありません\n">;
inline constexpr TextForms UNDO_NOT_MATCH =
    text_forms<u8"最後の行はmatchupが記録した形ではないので取り消しません\n">;
inline constexpr TextForms UNDO_HIDDEN =
    text_forms<u8"途中に0x1Aがあり、その先が読まれないので取り消しません\n">;
inline constexpr TextForms UNDO_CHANGED =
    text_forms<u8"確認の間に記録が変わったので取り消しません\n">;
inline constexpr TextForms UNDO_LOG_GONE =
    text_forms<u8"確認の間に記録がなくなったので取り消しません\n">;
inline constexpr TextForms UNDO_READ_ONLY = text_forms<u8"書き込めないので取り消せませんでした\n">;
inline constexpr TextForms UNDO_NOT_CUT =
    text_forms<u8"最後の行を消せなかったので取り消せませんでした\n">;
/// The cut could not be made durable and was undone: the match is still in the log.
inline constexpr TextForms UNDO_NOT_DURABLE =
    text_forms<u8"書き込みを確定できなかったので取り消せませんでした (試合はそのままです)\n">;
/// Neither made durable nor undone: whether the match survives a crash is unknown.
inline constexpr TextForms UNDO_UNSURE =
    text_forms<u8"書き込みを確定できなかった上、行も戻せませんでした (記録を確かめて下さい)\n">;
inline constexpr TextForms UNDO_NO_TERMINAL =
    text_forms<u8"確認できないので取り消しません (確認なしで取り消すには --yes)\n">;
inline constexpr TextForms UNDO_ASK = text_forms<u8"この試合を取り消しますか? (y/N) ">;
inline constexpr TextForms UNDO_KEPT = text_forms<u8"取り消しませんでした\n">;
inline constexpr TextForms UNDO_DONE = text_forms<u8"取り消しました:\n">;
