#include "app/win_rate_dialog.h"

#include <limits>
#include <string>

#include "app/console.h"
#include "app/texts.h"
#include "stats/win_rate.h"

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

std::optional<std::int64_t> lines_to_skip(std::string_view entry, const ScoreFile& file) {
  if (entry == "a") return 0;
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  std::int64_t latest = 0;
  for (char c : entry) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    latest = latest > (MAX - digit) / 10 ? MAX : latest * 10 + digit;
  }
  // A count beyond the log keeps the whole log, however large the count.
  return count_lines(file, 0) - latest;
}

void show_win_rate(const ScoreFile& file) {
  print(RATE_HEADER);
  print(CHOOSE_OWN);
  print(ROSTER_MENU);
  print(SELECTION_KEYS);
  const int selection = read_choice();
  if (!is_character(selection) && selection != ALL_CHARACTERS) {
    print(GOING_BACK);
    return;
  }
  print(ASK_COUNT);
  const std::optional<std::int64_t> skip = lines_to_skip(read_count_entry(), file);
  if (!skip) {
    print(ODD_VALUE);
    return;
  }
  print(build_report(file, static_cast<CharacterCode>(selection), *skip));
  print("\n");
}
