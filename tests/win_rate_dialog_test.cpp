#include <map>
#include <string>
#include <vector>

#include "session.h"
#include "texts.h"

namespace {

using text::ASK_COUNT;
using text::ASK_SELECTION;

const char* const NAMES[] = {"霊夢",     "魔理沙", "咲夜", "アリス", "パチュリー", "妖夢",
                             "レミリア", "幽々子", "紫",   "萃香",   "美鈴"};

// The report as printed, with the blank line the dialog adds: "使用キャラ <own>" unless for all
// characters, then every opponent with its figures or "未遭遇".
std::string report(const std::string& own, const std::map<std::string, std::string>& met) {
  std::string text = own.empty() ? "" : "使用キャラ " + own + "\n";
  for (const char* name : NAMES) {
    const auto it = met.find(name);
    text += std::string(name) + " " + (it == met.end() ? "未遭遇" : it->second) + "\n";
  }
  return text + "\n";
}

// a beats b, loses to b, c beats a, a beats a.
const std::string LOG =
    "    1戦目       霊夢 vs 魔理沙      勝\n"
    "    2戦目       霊夢 vs 魔理沙      負\n"
    "    3戦目       咲夜 vs 霊夢        勝\n"
    "    4戦目       霊夢 vs 霊夢        勝\n";

const std::string A_ALL =
    report("霊夢", {{"霊夢", "1勝0敗 勝率100.00%"}, {"魔理沙", "1勝1敗 勝率50.00%"}});
const std::string A_LATEST_1 = report("霊夢", {{"霊夢", "1勝0敗 勝率100.00%"}});
const std::string NOBODY_FOR_A = report("霊夢", {});
const std::string EVERYONE_ALL =
    report("", {{"霊夢", "2勝0敗 勝率100.00%"}, {"魔理沙", "1勝1敗 勝率50.00%"}});
const std::string THIRTY_NINE_DIGITS = std::string(38, '0') + "1";

struct DialogCase {
  const char* name;
  std::string input;   ///< after the main menu's "2"
  std::string dialog;  ///< what the dialog prints
  std::string after;   ///< what follows the next main menu, up to the farewell
  friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }
};

class WinRateDialog : public testing::TestWithParam<DialogCase> {};

TEST_P(WinRateDialog, ShowsOneReport) {
  const DialogCase& c = GetParam();
  const Scratch dir;
  dir.write_log(stored(LOG));
  const SessionResult run = run_session(dir, "2\n" + c.input);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(same_bytes(
      run.out, console(text::MAIN_MENU + c.dialog + text::MAIN_MENU + c.after + text::FAREWELL)));
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(LOG)));
}

const std::string ASKED = ASK_SELECTION + ASK_COUNT;
const std::string ODD = ASKED + text::ODD_VALUE;
const std::string ENTRY_BACK = text::ASK_OWN + text::BACK + text::MAIN_MENU;

INSTANTIATE_TEST_SUITE_P(
    Entries, WinRateDialog,
    testing::Values(
        DialogCase{"AllMatches", "a\na\n", ASKED + A_ALL, ""},
        DialogCase{"AllCharacters", "l\na\n", ASKED + EVERYONE_ALL, ""},
        DialogCase{"LatestOne", "a\n1\n", ASKED + A_LATEST_1, ""},
        DialogCase{"LatestZero", "a\n0\n", ASKED + NOBODY_FOR_A, ""},
        DialogCase{"EmptyCountIsZero", "a\n\n", ASKED + NOBODY_FOR_A, ""},
        DialogCase{"MoreThanTheLog", "a\n5\n", ASKED + A_ALL, ""},
        DialogCase{"BeyondAnyInteger", "a\n99999999999999999999999999999999999999\n", ASKED + A_ALL,
                   ""},
        DialogCase{"CrLfEntry", "a\r\n1\r\n", ASKED + A_LATEST_1, ""},
        DialogCase{"EndOfInputEndsTheEntry", "a\n1", ASKED + A_LATEST_1, ""},
        // The 39 digits fill the entry; their line end is dropped, the next line is an answer.
        DialogCase{"ThirtyNineDigits", "a\n" + THIRTY_NINE_DIGITS + "\n1\nl\n", ASKED + A_LATEST_1,
                   ENTRY_BACK},
        // Only the first 39 of 45 digits count: the latest 1, not a huge count.
        DialogCase{"FortyFiveDigits", "a\n" + THIRTY_NINE_DIGITS + "999999\n1\nl\n",
                   ASKED + A_LATEST_1, ENTRY_BACK},
        DialogCase{"TwoLetters", "a\naa\n", ODD, ""},
        DialogCase{"LeadingSpace", "a\n 1\n", ODD, ""}, DialogCase{"MinusSign", "a\n-1\n", ODD, ""},
        DialogCase{"FullWidthDigit", "a\n" + sjis("１") + "\n", ODD, ""},
        DialogCase{"BackOnM", "m\n", ASK_SELECTION + text::BACK, ""},
        DialogCase{"BackOnAnEmptyLine", "\n1\nl\n", ASK_SELECTION + text::BACK, ENTRY_BACK},
        DialogCase{"EndOfInputAtSelection", "", ASK_SELECTION + text::BACK, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A log of several MB, which the reader reads in parts at once on a machine with more than one
// core (the Windows build under Wine too): 12,000 lines against each opponent, half of them won,
// the latest 22 one win and one loss against each.
TEST(WinRateDialogOnALargeLog, CountsEveryPartOnce) {
  constexpr int LINES = 132000;
  std::vector<std::string> tails;  // behind the number, for each opponent and outcome
  for (const char* name : NAMES) {
    const std::size_t sjis_bytes = std::string_view(name).size() / 3 * 2;
    for (const char* outcome : {"勝", "負"}) {
      tails.push_back(stored("    1戦目       霊夢 vs " + std::string(name) +
                             std::string(11 - sjis_bytes, ' ') + " " + outcome + "\n")
                          .substr(5));
    }
  }
  std::string log;
  for (int i = 0; i < LINES; ++i) {
    const std::string number = std::to_string(i + 1);
    log += std::string(number.size() < 5 ? 5 - number.size() : 0, ' ') + number;
    log += tails[static_cast<std::size_t>(i % 11 * 2 + i / 11 % 2)];
  }
  const Scratch dir;
  dir.write_log(log);
  std::map<std::string, std::string> all;
  std::map<std::string, std::string> latest;
  for (const char* name : NAMES) {
    all[name] = "6000勝6000敗 勝率50.00%";
    latest[name] = "1勝1敗 勝率50.00%";
  }
  const SessionResult run = run_session(dir, "2\na\na\n2\na\n22\n3\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(same_bytes(
      run.out, console(text::MAIN_MENU + ASKED + report("霊夢", all) + text::MAIN_MENU + ASKED +
                       report("霊夢", latest) + text::MAIN_MENU + text::FAREWELL)));
}

}  // namespace

namespace {

// As an editor that assumes UTF-8 saves it: the same lines, the names in UTF-8.
std::string saved_as_utf8(const std::string& utf8_lines) {
  std::string log;
  for (char c : utf8_lines) {
    if (c == '\n') log += '\r';
    log += c;
  }
  return log;
}

TEST(Utf8Log, CountsAndRecordsInUtf8) {
  const Scratch dir;
  dir.write_log(saved_as_utf8(LOG));
  const SessionResult run = run_session(dir, "2\na\na\n1\nk\ni\n2\nl\n3\n");
  EXPECT_EQ(run.status, 0);
  const std::string fifth = "    5戦目       美鈴 vs 紫          負";
  EXPECT_TRUE(same_bytes(run.out, console(text::MAIN_MENU + ASKED + A_ALL + text::MAIN_MENU +
                                          text::ASK_MATCH + text::echo(fifth) + text::ASK_OWN +
                                          text::BACK + text::MAIN_MENU + text::FAREWELL)));
  // The new line goes on in the log's own encoding, so the file stays valid UTF-8.
  EXPECT_TRUE(same_bytes(dir.read_log(), saved_as_utf8(LOG + fifth + "\n")));
}

}  // namespace
