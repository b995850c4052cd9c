// The report's figures against the plain statement of them: the tallies and streaks that
// add_match gives, line by line, for the lines the reader hands out.
#include "stats/report.h"

#include <gtest/gtest.h>

#include <random>

#include "log/text_mode.h"
#include "tests/log_folder.h"

namespace {

// Matches of every pairing in a random order, with lines that count for no one (blank, a note)
// and matches whose own character has no name, which count for all characters alone.
std::string mixed_log(int lines) {
  std::mt19937 random(7);
  std::string raw;
  for (int i = 1; i <= lines; ++i) {
    const int kind = static_cast<int>(random() % 20);
    if (kind == 0) {
      raw += "\r\n";
      continue;
    }
    if (kind == 1) {
      raw += "note\r\n";
      continue;
    }
    const char own = static_cast<char>('a' + random() % 11);
    const char opponent = static_cast<char>('a' + random() % 11);
    // Mostly wins for some pairs, so that long runs occur as well as short ones.
    const bool won = random() % 10 < (opponent < 'd' ? 8u : 5u);
    std::string line = format_score_line(i, own, opponent, won ? WIN_CODE : LOSS_CODE);
    if (kind == 2) {
      const std::string_view name = ROSTER_NAMES[static_cast<std::size_t>(own - 'a')];
      line.replace(line.find(name), name.size(), std::string(name.size(), ' '));
    }
    raw += to_file_text(line);
  }
  return raw;
}

ReportFigures plain_report(const ScoreFile& file, CharacterCode selection, LogWindow window) {
  ReportFigures figures;
  figures.selection = selection;
  figures.window = window;
  LineReader reader;
  EXPECT_TRUE(start_reading(reader, file, window));
  for (LineBatch batch; read_batch(reader, batch);) {
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      const LineFields& f = batch.lines[i];
      if (!is_match(f) || (selection != ALL_CHARACTERS && f.own != selection)) continue;
      const bool won = f.outcome == WIN_CODE;
      const std::int64_t line = batch.first_line + static_cast<std::int64_t>(i);
      OpponentFigures& against =
          figures.against[static_cast<std::size_t>(roster_index(f.opponent))];
      ++(won ? against.tally.wins : against.tally.losses);
      add_match(against.streaks, won, line);
      ++(won ? figures.total.wins : figures.total.losses);
      add_match(figures.streaks, won, line);
    }
  }
  return figures;
}

class ReportFiguresTest : public LogFolder {};

TEST_F(ReportFiguresTest, AgreeWithThePlainCount) {
  open_log(mixed_log(30000));
  for (const CharacterCode selection : {ALL_CHARACTERS, 'a', 'c', 'k'}) {
    for (const LogWindow window : {LogWindow{}, LogWindow{1000}, LogWindow{1}, LogWindow{0}}) {
      SCOPED_TRACE(std::string("selection ") + selection);
      ReportFigures figures;
      ASSERT_TRUE(build_report_figures(file_, selection, window, figures));
      const ReportFigures plain = plain_report(file_, selection, window);
      EXPECT_EQ(figures.total, plain.total);
      EXPECT_EQ(figures.streaks, plain.streaks);
      for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
        EXPECT_EQ(figures.against[i].tally, plain.against[i].tally) << "opponent " << i;
        EXPECT_EQ(figures.against[i].streaks, plain.against[i].streaks) << "opponent " << i;
      }
    }
  }
}

// A read error is never a shorter log's report.
TEST_F(ReportFiguresTest, FailOnAReadError) {
  open_log(mixed_log(5000));
  file_.handle.failing_reads_from = READ_BLOCK_SIZE;
  ReportFigures figures;
  EXPECT_FALSE(build_report_figures(file_, ALL_CHARACTERS, {}, figures));
}

}  // namespace
