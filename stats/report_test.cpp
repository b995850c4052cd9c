// The report's figures against the plain statement of them: the tallies and runs that
// add_outcome gives, line by line, for the lines the reader hands out.
#include "stats/report.h"

#include <gtest/gtest.h>

#include <random>

#include "base/threads.h"
#include "log/score_line.h"
#include "log/text_mode.h"
#include "tests/log_folder.h"

namespace {

// Matches of every pairing in a random order, with lines that count for no one (blank, a note)
// and matches whose own character has no name, which count for all characters alone.
std::string mixed_log(int lines, unsigned seed = 7) {
  std::mt19937 random(seed);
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
    const Own own = code_of_index<Own>(random() % 11);
    const Opponent opponent = code_of_index<Opponent>(random() % 11);
    // Mostly wins for some pairs, so that long runs occur as well as short ones.
    const bool won =
        random() % 10 < (roster_index(opponent) < roster_index(Opponent{'d'}) ? 8u : 5u);
    std::string line = format_score_line(i, own, opponent, won ? Outcome::win : Outcome::loss);
    if (kind == 2) {
      const std::string_view name = ROSTER_NAMES[static_cast<std::size_t>(roster_index(own))];
      line.replace(line.find(name), name.size(), std::string(name.size(), ' '));
    }
    raw += to_file_text(line);
  }
  return raw;
}

// The form as a player would write it down: "W" or "L" for each of the selection's matches in
// the window, the latest ten of them.
std::string plain_form;

ReportFigures plain_report(const ScoreFile& file, Own selection, LogWindow window) {
  plain_form.clear();
  ReportFigures figures;
  figures.selection = selection;
  figures.window = window;
  LineReader reader;
  EXPECT_TRUE(start_reading(reader, file, window));
  for (LineBatch batch; read_batch(reader, batch);) {
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      const LineFields& f = batch.lines[i];
      if (!is_match(f) || (selection != Own::all && f.own != selection)) continue;
      const bool won = f.outcome == Outcome::win;
      const std::int64_t line = batch.first_line + static_cast<std::int64_t>(i);
      OpponentFigures& against =
          figures.against[static_cast<std::size_t>(roster_index(f.opponent))];
      ++(won ? against.tally.wins : against.tally.losses);
      add_outcome(against.runs, won, line);
      ++(won ? figures.total.wins : figures.total.losses);
      add_outcome(figures.runs, won, line);
      plain_form += won ? 'W' : 'L';
    }
  }
  return figures;
}

class ReportFiguresTest : public LogFolder {
 protected:
  // The figures read in parts of `part_bytes` against those of the plain reading and of the
  // reading in one part.
  void expect_agreement(Own selection, LogWindow window, std::int64_t part_bytes) {
    SCOPED_TRACE(std::string("selection ") + letter_of(selection) + ", latest " +
                 std::to_string(window.latest.value_or(-1)) + ", lines " +
                 std::to_string(window.from.value_or(-1)) + " to " +
                 std::to_string(window.to.value_or(-1)) + ", parts of " +
                 std::to_string(part_bytes));
    ReportFigures figures;
    ASSERT_TRUE(build_report_figures(file_, selection, window, figures, part_bytes));
    ReportFigures in_one;
    ASSERT_TRUE(build_report_figures(file_, selection, window, in_one, 0));
    const ReportFigures plain = plain_report(file_, selection, window);
    EXPECT_EQ(form_text(figures.form, "W", "L"),
              plain_form.substr(plain_form.size() - std::min<std::size_t>(plain_form.size(), 10)));
    EXPECT_EQ(form_text(in_one.form, "W", "L"), form_text(figures.form, "W", "L"));
    for (const ReportFigures* other : {&plain, static_cast<const ReportFigures*>(&in_one)}) {
      EXPECT_EQ(figures.total, other->total);
      EXPECT_EQ(figures.runs, other->runs);
      for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
        EXPECT_EQ(figures.against[i].tally, other->against[i].tally) << "opponent " << i;
        EXPECT_EQ(figures.against[i].runs, other->against[i].runs) << "opponent " << i;
      }
    }
  }

  // How many parts the log is read in with parts of `part_bytes`: a test of joining parts
  // proves nothing where there is only one.
  std::size_t parts_read(std::int64_t part_bytes) {
    std::size_t joined = 0;
    const LogStatus read = read_in_parts(
        file_, {}, [](std::size_t, const LineBatch&) {}, [&joined](std::size_t) { ++joined; },
        part_bytes);
    EXPECT_TRUE(read);
    return joined;
  }
};

constexpr std::array<std::int64_t, 4> PART_SIZES = {0, 64, 1024, PART_BYTES};

TEST_F(ReportFiguresTest, AgreeWithThePlainCount) {
  open_log(mixed_log(30000));
  for (const Own selection : {Own::all, Own{'a'}, Own{'c'}, Own{'k'}}) {
    for (const LogWindow window :
         {LogWindow{}, LogWindow{1000}, LogWindow{1}, LogWindow{0}, LogWindow{std::nullopt, 9000},
          LogWindow{std::nullopt, 700, 23456}, LogWindow{3, std::nullopt, 28000}}) {
      for (const std::int64_t part_bytes : PART_SIZES) {
        expect_agreement(selection, window, part_bytes);
      }
    }
  }
}

// Short logs in parts of a few lines each, so that runs cross many part boundaries and a slot
// meets parts where it has few matches or none.
TEST_F(ReportFiguresTest, AgreeInSmallPartsOfRandomLogs) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    open_log(mixed_log(20 + static_cast<int>(seed) * 7, seed));
    if (core_count() > 1) {
      ASSERT_GT(parts_read(64), 1u);
    }
    for (const Own selection : {Own::all, Own{'a'}, Own{'d'}}) {
      for (const LogWindow window : {LogWindow{}, LogWindow{30}}) {
        expect_agreement(selection, window, 64);
      }
    }
  }
}

// A log written as one letter a line: own b against c (W win, L loss), own b against d (w, l),
// own e against c (E win, F loss), and a note that is no match (.).
std::string crafted_log(std::string_view lines) {
  std::string raw;
  std::int64_t number = 0;
  for (const char c : lines) {
    if (c == '.') {
      raw += "note\r\n";
      continue;
    }
    const std::string_view row = "WLwlEF";
    const std::size_t at = row.find(c);
    const Own own{at >= 4 ? 'e' : 'b'};
    const Opponent opponent{at == 2 || at == 3 ? 'd' : 'c'};
    raw += to_file_text(
        format_score_line(++number, own, opponent, at % 2 == 0 ? Outcome::win : Outcome::loss));
  }
  return raw;
}

std::string repeated(std::string_view piece, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += piece;
  return all;
}

TEST_F(ReportFiguresTest, JoinPartsAtTheirBoundaries) {
  const std::string cases[] = {
      // One run through every part: it fills the inner ones whole.
      repeated("W", 120),
      // A run that fills the inner parts, between runs of the other outcome.
      "LL" + repeated("W", 116) + "LL",
      // Runs of equal length in every part: the first of them is the longest.
      repeated("WWWL", 30),
      repeated("LLW", 40) + "LLLL" + repeated("LLW", 10) + "LLLL",
      // Parts with no match against c, while its run goes on across them; the total breaks.
      repeated("W", 10) + repeated("l.", 50) + repeated("W", 10),
      // Own e counts for all characters alone: b's runs go on across its matches.
      repeated("WEF", 40) + repeated("W", 20),
      repeated("wWlL", 30) + repeated("E", 30) + repeated(".", 30) + "w",
      // Opening runs that end only in a later batch of the lines read in one part.
      "WWW" + repeated("w", static_cast<int>(BATCH_LINES) + 900) + "LW" + repeated("l", 10),
  };
  for (const std::string& lines : cases) {
    SCOPED_TRACE(lines);
    open_log(crafted_log(lines));
    for (const std::int64_t part_bytes : {std::int64_t{64}, std::int64_t{1024}}) {
      if (core_count() > 1) {
        ASSERT_GT(parts_read(part_bytes), 1u);
      }
      for (const Own selection : {Own::all, Own{'b'}, Own{'e'}}) {
        for (const LogWindow window : {LogWindow{}, LogWindow{50}, LogWindow{2}}) {
          expect_agreement(selection, window, part_bytes);
        }
      }
    }
  }
}

// The figures themselves for a run that fills the inner parts and ties across them.
TEST_F(ReportFiguresTest, RunsAcrossPartsAtTheirPositions) {
  open_log(crafted_log("LL" + repeated("W", 116) + "LL" + repeated("W", 116) + "L"));
  ReportFigures figures;
  ASSERT_TRUE(build_report_figures(file_, Own{'b'}, {}, figures, 64));
  EXPECT_EQ(figures.total, (Tally{232, 5}));
  EXPECT_EQ(figures.runs,
            (Runs{{237, 237, 1}, false, {3, 118, 116}, {1, 2, 2}, {1, 2, 2}, false, true}));
  const OpponentFigures& c = figures.against[static_cast<std::size_t>(roster_index(Opponent{'c'}))];
  EXPECT_EQ(c.runs, figures.runs);
}

// A line that names an opponent but shows no outcome is no match, with its own character named
// or not: it neither counts nor breaks a run, in the report or the matrix, read in one part or
// in many, while it still takes its place among the latest lines.
TEST_F(ReportFiguresTest, LineNamingAnOpponentWithoutAnOutcomeIsNoMatch) {
  auto without_outcome = [](std::string line) {
    line.erase(line.rfind(WIN_NAME), WIN_NAME.size());
    return line;
  };
  std::string nameless =
      without_outcome(format_score_line(3, Own{'b'}, Opponent{'c'}, Outcome::win));
  const std::string_view own = ROSTER_NAMES[static_cast<std::size_t>(roster_index(Own{'b'}))];
  nameless.replace(nameless.find(own), own.size(), std::string(own.size(), ' '));
  open_log(
      to_file_text(format_score_line(1, Own{'b'}, Opponent{'c'}, Outcome::win) +
                   without_outcome(format_score_line(2, Own{'b'}, Opponent{'c'}, Outcome::win)) +
                   nameless + format_score_line(4, Own{'b'}, Opponent{'c'}, Outcome::win)));
  struct Expected {
    LogWindow window;
    Tally total;
    Runs runs;
  };
  for (const Expected& e :
       {Expected{{}, {2, 0}, {{1, 4, 2}, true, {1, 4, 2}, {}, {}, false, false}},
        Expected{{3}, {1, 0}, {{4, 4, 1}, true, {4, 4, 1}, {}, {}, false, false}}}) {
    for (const Own selection : {Own{'b'}, Own::all}) {
      for (const std::int64_t part_bytes : {std::int64_t{0}, std::int64_t{64}}) {
        SCOPED_TRACE(testing::Message() << "latest " << e.window.latest.value_or(-1) << ", own "
                                        << letter_of(selection) << ", parts of " << part_bytes);
        ReportFigures figures;
        ASSERT_TRUE(build_report_figures(file_, selection, e.window, figures, part_bytes));
        EXPECT_EQ(figures.total, e.total);
        EXPECT_EQ(figures.runs, e.runs);
        const OpponentFigures& c =
            figures.against[static_cast<std::size_t>(roster_index(Opponent{'c'}))];
        EXPECT_EQ(c.tally, e.total);
        EXPECT_EQ(c.runs, e.runs);
      }
    }
    MatrixFigures matrix;
    ASSERT_TRUE(build_matrix_figures(file_, e.window, matrix));
    EXPECT_EQ(matrix.cells[static_cast<std::size_t>(roster_index(Own{'b'}))]
                          [static_cast<std::size_t>(roster_index(Opponent{'c'}))],
              e.total);
    EXPECT_EQ(matrix.opponent_totals[static_cast<std::size_t>(roster_index(Opponent{'c'}))],
              e.total);
    EXPECT_EQ(matrix.total, e.total);
  }
}

// A read error is never a shorter log's report.
TEST_F(ReportFiguresTest, FailOnAReadError) {
  open_log(mixed_log(5000));
  file_.handle.failing_reads_from = READ_BLOCK_SIZE;
  ReportFigures figures;
  EXPECT_FALSE(build_report_figures(file_, Own::all, {}, figures));
}

}  // namespace
