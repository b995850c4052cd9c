/*
 * Turns a log into the menus' report: the window's lines are tallied into a table of matches,
 * reduced to one tally per opponent for the selection, and written out in roster order.
 */
#include "forms/win_rate.h"

#include "forms/percentage.h"

std::string format_report(Own selection, const TallyTable& table) {
  std::string report;
  if (selection != Own::all) {
    report += REPORT_HEADER;
    report += code_to_name(selection);
    report += '\n';
  }
  for (int i = 0; i < ROSTER_SIZE; ++i) {
    report += code_to_name(code_of_index<Opponent>(i));
    report += ' ';
    const Tally& t = table[static_cast<std::size_t>(i)];
    // An opponent never met gets the word for it, and the rate is not computed from zero matches.
    if (t.wins + t.losses == 0) {
      report += TEXT_UNMET;
      report += '\n';
      continue;
    }
    report += std::to_string(t.wins);
    report += WIN;
    report += std::to_string(t.losses);
    report += TEXT_LOSSES;
    report += ' ';
    report += REPORT_RATE;
    report += format_percentage(t.wins, t.losses);
    report += "%\n";
  }
  return report;
}

std::optional<std::string> build_report(const ScoreFile& file, Own selection, LogWindow window) {
  MatchTable table;
  // A failed read may leave the table partly filled, so it is dropped here unformatted.
  if (!tally_log(file, window, table)) return std::nullopt;
  return format_report(selection, against_each(table, selection));
}
