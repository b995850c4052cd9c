#include "app/win_rate_dialog.h"

#include <string>

#include "app/console.h"
#include "forms/win_rate.h"
#include "words/count_entry.h"
#include "words/texts.h"

namespace {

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

void show_win_rate(ScoreFile& file) {
  print(RATE_HEADER);
  print(CHOOSE_OWN);
  print(ROSTER_MENU);
  print(SELECTION_KEYS);
  const int selection = read_choice();
  if (!is_character(selection) && selection != static_cast<char>(Own::all)) {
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
      follow_path(file) ? build_report(file, static_cast<Own>(selection), *window) : std::nullopt;
  if (!report) {
    print(CANNOT_READ);
    return;
  }
  print(*report);
  print("\n");
}
