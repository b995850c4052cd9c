#include "stats/win_rate.h"

#include "log/score_reader.h"

namespace {

void tally_fields(TallyTable& table, CharacterCode selection, const LineFields& fields) {
  if (selection != ALL_CHARACTERS && fields.own != selection) return;
  if (fields.result == NO_FIELD || !is_character(fields.opponent)) return;
  Tally& t =
      table[static_cast<std::size_t>(roster_index(static_cast<CharacterCode>(fields.opponent)))];
  ++(fields.result == WIN_CODE ? t.wins : t.losses);
}

}  // namespace

void tally_line(TallyTable& table, CharacterCode selection, std::string_view line) {
  tally_fields(table, selection, parse_fields(line));
}

std::string format_percentage(std::int64_t wins, std::int64_t losses) {
  // Hundredths of a percent in integers: the same digits on every compiler and for any count.
  __extension__ typedef unsigned __int128 Wide;
  const Wide total = static_cast<Wide>(wins) + static_cast<Wide>(losses);
  const Wide scaled = static_cast<Wide>(wins) * 10000;
  auto hundredths = static_cast<std::uint64_t>(scaled / total);
  const Wide twice_rest = (scaled % total) * 2;
  if (twice_rest > total || (twice_rest == total && hundredths % 2 == 1)) ++hundredths;
  const std::uint64_t cents = hundredths % 100;
  return std::to_string(hundredths / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

std::string format_report(CharacterCode selection, const TallyTable& table) {
  std::string report;
  if (selection != ALL_CHARACTERS) {
    report += REPORT_HEADER;
    report += code_to_name(selection);
    report += '\n';
  }
  for (int i = 0; i < ROSTER_SIZE; ++i) {
    report += code_to_name(static_cast<CharacterCode>(FIRST_CHARACTER + i));
    report += ' ';
    const Tally& t = table[static_cast<std::size_t>(i)];
    if (t.wins + t.losses == 0) {
      report += REPORT_UNMET;
      continue;
    }
    report += std::to_string(t.wins);
    report += REPORT_WINS;
    report += std::to_string(t.losses);
    report += REPORT_LOSSES;
    report += REPORT_RATE;
    report += format_percentage(t.wins, t.losses);
    report += "%\n";
  }
  return report;
}

std::string build_report(const ScoreFile& file, CharacterCode selection,
                         std::int64_t lines_to_skip) {
  TallyTable table{};
  LineReader reader;
  start_reading(reader, file);
  skip_lines(reader, lines_to_skip);
  // Lines as matchup writes them are taken apart where they lie in the block, any other line by
  // the general searches. A written line always names two roster characters and an outcome, so
  // counting it needs no branch on the mix of matches, which no predictor could guess.
  const auto take = [&](const LineFields& fields) {
    Tally& t = table[static_cast<std::size_t>(roster_index(fields.opponent))];
    const bool counted = selection == ALL_CHARACTERS || fields.own == selection;
    const bool won = fields.result == WIN_CODE;
    t.wins += counted & won;
    t.losses += counted & !won;
  };
  for (std::string_view stored; !(stored = unread_stored(reader)).empty();) {
    consume_stored(reader, take_written_lines(stored, take));
    LineFields fields;
    if (!read_line_fields(reader, fields)) break;
    tally_fields(table, selection, fields);
  }
  return format_report(selection, table);
}
