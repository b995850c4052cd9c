// Every text the program shows or stores, against iconv's code page 932 of its readable form.
#include "app/texts.h"

#include <gtest/gtest.h>

#include <cctype>

#include "log/roster.h"
#include "log/score_file.h"
#include "stats/report_text.h"
#include "stats/win_rate.h"
#include "tests/shift_jis.h"

namespace {

// One constant under test beside the text it should hold: bytes is what the program has in
// Shift_JIS, readable the same words typed out again in UTF-8. Because the words are repeated here
// by hand, rewording a constant fails its case until the copy is reworded too. The views own
// nothing; readable looks into string literals, which outlive every test.
struct TextCase {
  const char* name;
  std::string_view bytes;
  std::u8string_view readable;
  // GoogleTest finds this by argument-dependent lookup, so a failing case prints its constant's
  // name instead of a dump of the struct.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture holds no state. Each text runs as a test of its own, so one wrong constant is
// reported by name and the others are still checked.
class Texts : public testing::TestWithParam<TextCase> {};

// Checks both directions: the readable form encoded must give the constant's bytes, and those
// bytes decoded must give the readable form again.
TEST_P(Texts, AreCodePage932OfTheirReadableForm) {
  const std::optional<std::string> expected = cp932_from_utf8(as_chars(GetParam().readable));
  // An assertion that ends the test, since the next line dereferences the optional, which is
  // undefined when it is empty.
  ASSERT_TRUE(expected) << "iconv cannot convert it";
  EXPECT_EQ(GetParam().bytes, *expected);
  // The way back matters for characters such as ～, where tables differ: code page 932 reads 0x8160
  // as U+FF5E, other Shift_JIS tables as U+301C.
  EXPECT_EQ(utf8_from_shift_jis(GetParam().bytes), as_chars(GetParam().readable));
}

// The # takes the argument as spelled, so the case is named MAIN_MENU, not by its value. Adjacent
// literals with no comma between them count as one argument, which lets a long text span lines.
#define TEXT(constant, readable) \
  TextCase { #constant, constant, readable }

// A constant is checked only if it is listed in one of these groups. The name given to each case
// must be unique within its group and a valid test name; plain identifiers serve as they are.
INSTANTIATE_TEST_SUITE_P(
    Menus, Texts,
    testing::Values(
        TEXT(MAIN_MENU, u8"\n\n1:勝敗カウント　2:勝率出力　3:終了\n"),
        TEXT(FAREWELL, u8"終了します\n"), TEXT(CANNOT_OPEN, u8"score.txtを開けませんでした\n"),
        TEXT(PRESS_ENTER, u8"Enterキーを押すと終了します\n"),
        TEXT(CHOOSE_OWN, u8"使用キャラを選択して下さい\n"),
        TEXT(ROSTER_MENU,
             u8"a:霊夢　　　b:魔理沙　　c:咲夜　　　d:アリス　　e:パチュリー f:妖夢\n"
             u8"g:レミリア　h:幽々子　　i:紫　　　　j:萃香　　　k:美鈴　　　"),
        TEXT(GOING_BACK, u8"戻ります\n"), TEXT(RECORD_HEADER, u8"勝敗をカウントします\n"),
        TEXT(OWN_KEYS, u8"l:戻る\n"),
        TEXT(CHOOSE_OPPONENT, u8"\n対戦相手のキャラを選択して下さい\n"),
        TEXT(OPPONENT_KEYS, u8" l:戻る\n"), TEXT(CHOOSE_OUTCOME, u8"\n勝敗結果を入力して下さい\n"),
        TEXT(OUTCOME_MENU, u8"1:勝ち　　　2:負け　　　3:キャンセル\n"),
        TEXT(CANCELLED, u8"キャンセルしました\n"), TEXT(NOT_RECORDED, u8"記録できませんでした\n"),
        TEXT(RATE_HEADER, u8"勝率を表示します\n"), TEXT(SELECTION_KEYS, u8"l:全キャラ　m:戻る\n"),
        TEXT(ASK_COUNT, u8"計算の対象にする最新試合数を入力して下さい\n(全試合の場合はaを入力)\n"),
        TEXT(ODD_VALUE, u8"みょんな値が入力されました\n戻ります"),
        TEXT(CANNOT_READ, u8"score.txtを読めませんでした\n")),
    [](const auto& info) { return std::string(info.param.name); });

// Some constants here are spelled with brackets or colons, which GoogleTest refuses in a test
// name, so this group builds its names.
INSTANTIATE_TEST_SUITE_P(
    ReportAndLog, Texts,
    testing::Values(TEXT(REPORT_HEADER, u8"使用キャラ "), TEXT(REPORT_WINS, u8"勝"),
                    TEXT(REPORT_LOSSES, u8"敗 "), TEXT(REPORT_RATE, u8"勝率"),
                    TEXT(REPORT_UNMET, u8"未遭遇\n"), TEXT(score_line::MATCH_SUFFIX, u8"戦目"),
                    TEXT(WIN_NAME, u8"勝"), TEXT(LOSS_NAME, u8"負"),
                    TEXT(ROSTER_NAMES[0], u8"霊夢"), TEXT(ROSTER_NAMES[1], u8"魔理沙"),
                    TEXT(ROSTER_NAMES[2], u8"咲夜"), TEXT(ROSTER_NAMES[3], u8"アリス"),
                    TEXT(ROSTER_NAMES[4], u8"パチュリー"), TEXT(ROSTER_NAMES[5], u8"妖夢"),
                    TEXT(ROSTER_NAMES[6], u8"レミリア"), TEXT(ROSTER_NAMES[7], u8"幽々子"),
                    TEXT(ROSTER_NAMES[8], u8"紫"), TEXT(ROSTER_NAMES[9], u8"萃香"),
                    TEXT(ROSTER_NAMES[10], u8"美鈴")),
    [](const auto& info) {
      // Keeps letters and digits alone: ROSTER_NAMES[10] becomes ROSTERNAMES10, and
      // score_line::MATCH_SUFFIX becomes scorelineMATCHSUFFIX. Two constants differing only in
      // punctuation would collide.
      std::string name;
      for (char c : std::string_view(info.param.name)) {
        // The cast is needed because isalnum is undefined for a negative char other than EOF.
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

// Spaces and line ends count in the comparison: the space after a closing colon, the columns of
// HELP, and the missing line end of UNDO_ASK, whose answer is typed on the same line.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Texts,
    testing::Values(
        TEXT(HELP, u8"使い方:\n"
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
             u8"--last N は最新N試合だけを計算の対象にします (既定は全試合)。\n"),
        TEXT(SEE_HELP, u8"matchup --help を参照してください\n"),
        TEXT(UNKNOWN_COMMAND, u8"不明なコマンドです: "),
        TEXT(UNKNOWN_OPTION, u8"このコマンドにないオプションです: "),
        TEXT(MISSING_VALUE, u8"値がありません: "),
        TEXT(BAD_CHARACTER, u8"キャラはa～kか名前で指定して下さい: "),
        TEXT(BAD_SELECTION, u8"--own はa～k、名前、lかallで指定して下さい: "),
        TEXT(BAD_COUNT, u8"--last には0以上の整数を指定して下さい: "),
        TEXT(BAD_OUTCOME, u8"勝敗はwinかlossで指定して下さい: "),
        TEXT(BAD_FORMAT, u8"このコマンドにない形式です: "),
        TEXT(EXTRA_ARGUMENT, u8"余分な引数です: "),
        TEXT(MISSING_ARGUMENTS, u8"record には自キャラ、相手、win|lossを指定して下さい: "),
        TEXT(OPEN_FAILED, u8"開けませんでした\n"),
        TEXT(READ_FAILED, u8"読めませんでした\n"),
        TEXT(WRITE_FAILED, u8"記録できませんでした\n"),
        TEXT(PAGE_NOT_WRITTEN, u8"ページを書き込めませんでした\n"),
        TEXT(UNDO_EMPTY, u8"試合の記録がありません\n"),
        TEXT(UNDO_NOT_MATCH, u8"最後の行はmatchupが記録した形ではないので取り消しません\n"),
        TEXT(UNDO_HIDDEN, u8"途中に0x1Aがあり、その先が読まれないので取り消しません\n"),
        TEXT(UNDO_CHANGED, u8"確認の間に記録が変わったので取り消しません\n"),
        TEXT(UNDO_NO_TERMINAL, u8"確認できないので取り消しません (確認なしで取り消すには --yes)\n"),
        TEXT(UNDO_ASK, u8"この試合を取り消しますか? (y/N) "),
        TEXT(UNDO_KEPT, u8"取り消しませんでした\n"),
        TEXT(UNDO_DONE, u8"取り消しました:\n")),
    [](const auto& info) { return std::string(info.param.name); });

// TEXT_RATE and REPORT_RATE, among others, have the same words but are listed apart, so a change
// to either one is caught.
INSTANTIATE_TEST_SUITE_P(
    ReportForms, Texts,
    testing::Values(
        TEXT(TEXT_OWN, u8"使用キャラ "),
        TEXT(TEXT_ALL, u8"全キャラ"),
        TEXT(TEXT_WINDOW, u8"対象 "),
        TEXT(TEXT_WHOLE_LOG, u8"全試合"),
        TEXT(TEXT_LATEST, u8"最新"),
        TEXT(TEXT_MATCHES, u8"試合"),
        TEXT(TEXT_OPPONENT, u8"相手"),
        TEXT(TEXT_WINS, u8"勝"),
        TEXT(TEXT_LOSSES, u8"敗"),
        TEXT(TEXT_RATE, u8"勝率"),
        TEXT(TEXT_CURRENT, u8"現在"),
        TEXT(TEXT_LONGEST_WIN, u8"最長連勝"),
        TEXT(TEXT_LONGEST_LOSS, u8"最長連敗"),
        TEXT(TEXT_TOTAL, u8"合計"),
        TEXT(TEXT_UNMET, u8"未遭遇"),
        TEXT(TEXT_WIN_RUN, u8"連勝"),
        TEXT(TEXT_LOSS_RUN, u8"連敗"),
        TEXT(TEXT_OWN_VS, u8"使用＼相手")),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
