#include "stats/win_rate.h"

#include "stats/percentage.h"

namespace {

constexpr std::string_view HEADER = "\x8e\x67\x97\x70\x83\x4c\x83\x83\x83\x89 ";  // 使用キャラ
constexpr std::string_view WINS = "\x8f\x9f";                                     // 勝
constexpr std::string_view LOSSES = "\x94\x73 ";                                  // 敗
constexpr std::string_view RATE = "\x8f\x9f\x97\xa6";                             // 勝率
constexpr std::string_view UNMET = "\x96\xa2\x91\x98\x8b\xf6\n";                  // 未遭遇\n

}  // namespace

std::string format_report(CharacterCode selection, const TallyTable& table) {
  std::string report;
  if (selection != ALL_CHARACTERS) {
    report += HEADER;
    report += code_to_name(selection);
    report += '\n';
  }
  for (int i = 0; i < ROSTER_SIZE; ++i) {
    report += code_to_name(static_cast<CharacterCode>(FIRST_CHARACTER + i));
    report += ' ';
    const Tally& t = table[static_cast<std::size_t>(i)];
    if (t.wins + t.losses == 0) {
      report += UNMET;
      continue;
    }
    report += std::to_string(t.wins);
    report += WINS;
    report += std::to_string(t.losses);
    report += LOSSES;
    report += RATE;
    report += format_percentage(t.wins, t.losses);
    report += "%\n";
  }
  return report;
}

std::optional<std::string> build_report(const ScoreFile& file, CharacterCode selection,
                                        LogWindow window) {
  MatchTable table;
  if (!tally_log(file, window, table)) return std::nullopt;
  return format_report(selection, against_each(table, selection));
}
