// Every text the program shows or stores, against iconv's code page 932 of its readable form.
#include "app/texts.h"

#include <gtest/gtest.h>

#include <cctype>

#include "log/roster.h"
#include "log/score_file.h"
#include "stats/win_rate.h"
#include "tests/cp932.h"

namespace {

struct TextCase {
  const char* name;
  std::string_view bytes;
  std::u8string_view readable;
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class Texts : public testing::TestWithParam<TextCase> {};

TEST_P(Texts, AreCodePage932OfTheirReadableForm) {
  const std::optional<std::string> expected = cp932_from_utf8(as_chars(GetParam().readable));
  ASSERT_TRUE(expected) << "iconv cannot convert it";
  EXPECT_EQ(GetParam().bytes, *expected);
  EXPECT_EQ(utf8_from_shift_jis(GetParam().bytes), as_chars(GetParam().readable));
}

#define TEXT(constant, readable) \
  TextCase { #constant, constant, readable }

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
        TEXT(ODD_VALUE, u8"みょんな値が入力されました\n戻ります")),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    ReportAndLog, Texts,
    testing::Values(TEXT(REPORT_HEADER, u8"使用キャラ "), TEXT(REPORT_WINS, u8"勝"),
                    TEXT(REPORT_LOSSES, u8"敗 "), TEXT(REPORT_RATE, u8"勝率"),
                    TEXT(REPORT_UNMET, u8"未遭遇\n"), TEXT(MATCH_SUFFIX, u8"戦目"),
                    TEXT(WIN_NAME, u8"勝"), TEXT(LOSS_NAME, u8"負"),
                    TEXT(ROSTER_NAMES[0], u8"霊夢"), TEXT(ROSTER_NAMES[1], u8"魔理沙"),
                    TEXT(ROSTER_NAMES[2], u8"咲夜"), TEXT(ROSTER_NAMES[3], u8"アリス"),
                    TEXT(ROSTER_NAMES[4], u8"パチュリー"), TEXT(ROSTER_NAMES[5], u8"妖夢"),
                    TEXT(ROSTER_NAMES[6], u8"レミリア"), TEXT(ROSTER_NAMES[7], u8"幽々子"),
                    TEXT(ROSTER_NAMES[8], u8"紫"), TEXT(ROSTER_NAMES[9], u8"萃香"),
                    TEXT(ROSTER_NAMES[10], u8"美鈴")),
    [](const auto& info) {
      std::string name;
      for (char c : std::string_view(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

}  // namespace
