#include "app/win_rate_dialog.h"

#include <limits>
#include <string>

#include "app/console.h"
#include "app/roster_menu.h"
#include "stats/win_rate.h"

namespace {

constexpr std::string_view HEADER =
    "\x8f\x9f\x97\xa6\x82\xf0\x95\x5c\x8e\xa6\x82\xb5\x82\xdc\x82\xb7\n";  // 勝率を表示します\n
constexpr std::string_view SELECTION_KEYS =
    "l:\x91\x53\x83\x4c\x83\x83\x83\x89\x81\x40m:\x96\xdf\x82\xe9\n";  // l:全キャラ　m:戻る\n
// 計算の対象にする最新試合数を入力して下さい\n
// (全試合の場合はaを入力)\n
constexpr std::string_view ASK_COUNT =
    "\x8c\x76\x8e\x5a\x82\xcc\x91\xce\x8f\xdb\x82\xc9\x82\xb7\x82\xe9\x8d\xc5\x90\x56\x8e\x8e\x8d"
    "\x87\x90\x94\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\n"
    "(\x91\x53\x8e\x8e\x8d\x87\x82\xcc\x8f\xea\x8d\x87\x82\xcd"
    "a\x82\xf0\x93\xfc\x97\xcd)\n";
constexpr std::string_view ODD_VALUE =
    "\x82\xdd\x82\xe5\x82\xf1\x82\xc8\x92\x6c\x82\xaa\x93\xfc\x97\xcd\x82\xb3\x82\xea\x82\xdc\x82"
    "\xb5\x82\xbd\n"                     // みょんな値が入力されました\n
    "\x96\xdf\x82\xe8\x82\xdc\x82\xb7";  // 戻ります (the main menu's blank lines follow)
// score.txtを読めませんでした\n
constexpr std::string_view CANNOT_READ =
    "score.txt\x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\n";

// The count entry holds this many bytes; the rest of a longer line is dropped unread.
constexpr std::size_t ENTRY_BYTES = 39;

std::string read_count_entry() {
  flush_console();
  std::string entry;
  while (entry.size() < ENTRY_BYTES) {
    const int c = read_byte();
    if (c == '\n' || c == END_OF_INPUT) return entry;
    entry += static_cast<char>(c);
  }
  discard_line();
  return entry;
}

}  // namespace

std::optional<LogWindow> parse_count_entry(std::string_view entry) {
  if (entry == "a") return LogWindow{};
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  std::int64_t latest = 0;
  for (char c : entry) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // A count beyond the log keeps the whole log, however large the count.
    latest = latest > (MAX - digit) / 10 ? MAX : latest * 10 + digit;
  }
  return LogWindow{latest};
}

void show_win_rate(ScoreFile& file) {
  print(HEADER);
  print(CHOOSE_OWN);
  print(ROSTER_MENU);
  print(SELECTION_KEYS);
  const int selection = read_choice();
  if (!is_character(selection) && selection != ALL_CHARACTERS) {
    print(GOING_BACK);
    return;
  }
  print(ASK_COUNT);
  const std::optional<LogWindow> window = parse_count_entry(read_count_entry());
  if (!window) {
    print(ODD_VALUE);
    return;
  }
  // The file now at the path: an editor may have saved a new one since the menu opened it.
  const std::optional<std::string> report =
      follow_path(file) ? build_report(file, static_cast<CharacterCode>(selection), *window)
                        : std::nullopt;
  if (!report) {
    print(CANNOT_READ);
    return;
  }
  print(*report);
  print("\n");
}
