/*
 * Checks the win-rate report from its smallest piece to the whole: the rounding of one percentage,
 * the text made from a table of tallies, the tally of a single line, and the report built from a
 * log file. Expected texts come from report() and figures(), which assemble them apart from
 * format_report. Tests on a log file must call open_log before build_report, since both work on
 * the fixture's file_. The last test feeds damaged random logs to build_report and compares the
 * result with the plain reading's tally.
 */
#include "stats/win_rate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>

#include "log/score_reader.h"
#include "log/text_mode.h"
#include "tests/log_folder.h"
#include "tests/plain_tally.h"

namespace {

// GoogleTest finds PrintTo by argument-dependent lookup, so a failing case is named as 1-31
// instead of by its raw bytes.
struct RateCase {
  std::int64_t wins;
  std::int64_t losses;
  const char* shown;
  friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.wins << "-" << c.losses; }
};

class Percentage : public testing::TestWithParam<RateCase> {};

TEST_P(Percentage, RoundsHalvesToEven) {
  EXPECT_EQ(format_percentage(GetParam().wins, GetParam().losses), GetParam().shown);
}

// Ties are the cases to watch. For 1-31, 10000 / 32 is 312 with rest 16; twice the rest equals the
// total and 312 is even, so it stays 3.12. For 3-29, 30000 / 32 is 937 with rest 16, and the odd
// 937 goes up to 9.38. The INT64_MAX row overflows 64 bits both in the product with 10000 and, if
// signed, in the sum.
INSTANTIATE_TEST_SUITE_P(Rates, Percentage,
                         testing::Values(RateCase{1, 2, "33.33"}, RateCase{2, 1, "66.67"},
                                         RateCase{5, 0, "100.00"}, RateCase{0, 5, "0.00"},
                                         RateCase{1, 31, "3.12"}, RateCase{3, 29, "9.38"},
                                         RateCase{49, 111, "30.62"}, RateCase{51, 109, "31.88"},
                                         RateCase{87, 73, "54.38"}, RateCase{93, 67, "58.12"},
                                         RateCase{1, 79999, "0.00"},
                                         RateCase{1, 39999, "0.00"},  // 0.0025: half, to even
                                         RateCase{3, 39997, "0.01"},  // 0.0075: half, up
                                         RateCase{1'000'000'000'000, 2'000'000'000'000, "33.33"},
                                         RateCase{INT64_MAX, INT64_MAX, "50.00"}));

// Up to 127 a side, the digits must be those of the long-standing recipe: the quotient in
// extended precision, times 100, printed with "%.2f".
TEST(Percentage, MatchesTheFloatingPointRecipeUpTo127) {
  for (int w = 0; w <= 127; ++w) {
    for (int l = 0; l <= 127; ++l) {
      // No matches means no rate: the division by the total would be by zero, and format_report
      // writes the unmet text instead.
      if (w + l == 0) continue;
      // Narrowing to double matters for ties. 49 of 160 has no exact binary quotient, but the
      // extended result narrows to exactly 30.625, which printf then takes to the even 30.62.
      const double rate = static_cast<double>(static_cast<long double>(w) / (w + l) * 100.0L);
      char printed[32];
      std::snprintf(printed, sizeof printed, "%.2f", rate);
      ASSERT_EQ(format_percentage(w, l), printed) << w << "-" << l;
    }
  }
}

// Holds its own line end, as figures() does, so report() adds none after either.
const std::string UNMET = "\x96\xa2\x91\x98\x8b\xf6\n";  // 未遭遇
const std::string REIMU = "\x97\xec\x96\xb2";
const std::string MARISA = "\x96\x82\x97\x9d\x8d\xb9";

// The expected report: "使用キャラ <name>" unless for all, then each opponent with its figures.
std::string report(CharacterCode selection, const std::map<char, std::string>& figures) {
  std::string text;
  if (selection != ALL_CHARACTERS) {
    text +=
        "\x8e\x67\x97\x70\x83\x4c\x83\x83\x83\x89 " + std::string(code_to_name(selection)) + "\n";
  }
  for (char c = 'a'; c <= 'k'; ++c) {
    text += std::string(code_to_name(c)) + " ";
    const auto it = figures.find(c);
    text += it == figures.end() ? UNMET : it->second;
  }
  return text;
}

// "<w>勝<l>敗 勝率<rate>%"
std::string figures(int wins, int losses, const char* rate) {
  return std::to_string(wins) + "\x8f\x9f" + std::to_string(losses) + "\x94\x73 \x8f\x9f\x97\xa6" +
         rate + "%\n";
}

// Row 1 of the table is 'b', counted from 'a'. In the literal below, the digits stand in pieces of
// their own because a hex escape would take them in as further hex digits.
TEST(Report, ShowsEachOpponentInRosterOrder) {
  TallyTable table{};
  table[1] = {3, 1};
  EXPECT_EQ(format_report('a', table), report('a', {{'b', figures(3, 1, "75.00")}}));
  // 使用キャラ 霊夢 / 霊夢 未遭遇 / 魔理沙 3勝1敗 勝率75.00%
  const std::string opening = "\x8e\x67\x97\x70\x83\x4c\x83\x83\x83\x89 " + REIMU + "\n" + REIMU +
                              " " + UNMET + MARISA +
                              " 3\x8f\x9f"
                              "1\x94\x73 \x8f\x9f\x97\xa6"
                              "75.00%\n";
  // Compared with bytes spelled out here, since report() takes its names from code_to_name and
  // would follow any change there.
  EXPECT_EQ(format_report('a', table).substr(0, opening.size()), opening);
  EXPECT_EQ(format_report(ALL_CHARACTERS, TallyTable{}), report(ALL_CHARACTERS, {}));
}

// Counts beyond a signed byte must neither wrap nor saturate. The selection 'c' only changes the
// header: format_report prints whatever the table holds.
TEST(Report, CountsPast127) {
  TallyTable table{};
  table[10] = {200, 0};
  table[0] = {128, 300};
  EXPECT_EQ(format_report('c', table),
            report('c', {{'a', figures(128, 300, "29.91")}, {'k', figures(200, 0, "100.00")}}));
}

struct TallyCase {
  const char* name;
  CharacterCode selection;
  std::string line;
  char opponent;  ///< whose tally changes, or 0 for none
  bool win;
  friend void PrintTo(const TallyCase& c, std::ostream* os) { *os << c.name; }
};

class TallyLine : public testing::TestWithParam<TallyCase> {};

TEST_P(TallyLine, CountsOnlyRecognisedLinesOfTheSelection) {
  const TallyCase& c = GetParam();
  TallyTable table{};
  tally_line(table, c.selection, c.line);
  TallyTable expected{};
  // With opponent 0 the expected table stays all zero, so a line that must be ignored fails the
  // test if it touches any row.
  if (c.opponent) ++(c.win ? expected[c.opponent - 'a'].wins : expected[c.opponent - 'a'].losses);
  for (int i = 0; i < ROSTER_SIZE; ++i) {
    EXPECT_EQ(table[i].wins, expected[i].wins) << i;
    EXPECT_EQ(table[i].losses, expected[i].losses) << i;
  }
}

// Own character matters only when one is selected: with 'l', for all, the line of the unknown "x"
// still counts. A missing outcome or an unrecognised opponent rejects the line under any
// selection.
INSTANTIATE_TEST_SUITE_P(
    Lines, TallyLine,
    testing::Values(
        TallyCase{"OwnCharacterSelected", 'a', format_score_line(1, 'a', 'b', '1'), 'b', true},
        TallyCase{"OtherOwnCharacter", 'a', format_score_line(1, 'c', 'b', '1'), 0, false},
        TallyCase{"AllCharacters", 'l', format_score_line(1, 'c', 'b', '2'), 'b', false},
        TallyCase{"SameCharacterBothSides", 'g', format_score_line(1, 'g', 'g', '2'), 'g', false},
        TallyCase{"AllCountsUnknownOwn", 'l', "x vs \x8e\x87 \x8f\x9f\n", 'i', true},
        TallyCase{"NoOutcome", 'l', "\x97\xec\x96\xb2 vs \x8e\x87\n", 0, false},
        TallyCase{"NoVs", 'l', "\x97\xec\x96\xb2 \x8e\x87 \x8f\x9f\n", 0, false},
        TallyCase{"NoOpponentName", 'l', "\x97\xec\x96\xb2 vs ? \x8f\x9f\n", 0, false},
        TallyCase{"Blank", 'l', "\n", 0, false},
        TallyCase{"SevenDigitNumber", 'e', format_score_line(1234567, 'e', 'f', '1'), 'f', true}));

class BuildReport : public LogFolder {
 protected:
  std::string report_for(CharacterCode selection, std::int64_t skip) {
    return build_report(file_, selection, skip);
  }
};

TEST_F(BuildReport, TalliesThePartOfTheLogAfterTheSkip) {
  std::string log;
  for (const auto& [own, opp, outcome] :
       {std::tuple{'a', 'b', '1'}, {'a', 'b', '2'}, {'c', 'a', '1'}, {'a', 'a', '1'}}) {
    log += to_file_text(format_score_line(1, own, opp, outcome));
  }
  open_log(log + "\r\nnoise\r\n");
  EXPECT_EQ(report_for('a', 0),
            report('a', {{'a', figures(1, 0, "100.00")}, {'b', figures(1, 1, "50.00")}}));
  EXPECT_EQ(report_for('a', -3), report_for('a', 0));
  EXPECT_EQ(report_for('a', 3), report('a', {{'a', figures(1, 0, "100.00")}}));
  EXPECT_EQ(report_for('l', 2), report('l', {{'a', figures(2, 0, "100.00")}}));
  EXPECT_EQ(report_for('l', 6), report('l', {}));
  EXPECT_EQ(report_for('l', 100), report('l', {}));
}

TEST_F(BuildReport, EmptyLogMeetsNobody) {
  open_log("");
  EXPECT_EQ(report_for('k', 0), report('k', {}));
}

}  // namespace

namespace {

// Written lines, most of them as matchup writes them, some changed by a byte, some not lines
// of ours at all; long enough to cross several read blocks.
std::string random_log(std::mt19937& random) {
  // The length is passed because the first byte is NUL: a plain conversion would stop there,
  // leaving an empty string and a remainder by zero below.
  const std::string odd_bytes = std::string("\0\r\n\x1a vs5\x8f\x9f\x95\x89\x97\x83", 15);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string log;
  const int lines = std::uniform_int_distribution<int>(0, 6000)(random);
  for (int n = 1; n <= lines; ++n) {
    const int kind = percent(random);
    // A few numbers jump to six or seven digits, as n = 1000 gives 1077000, so the fields after
    // the number shift.
    const std::int64_t number = kind < 3 ? 100000 + n * 977 : n;
    std::string line = format_score_line(number, static_cast<char>('a' + random() % 11),
                                         static_cast<char>('a' + random() % 11),
                                         random() % 2 ? WIN_CODE : LOSS_CODE);
    // The byte hit may be the line end, which joins two lines, or become one, which splits a line;
    // the log's line count can therefore differ from `lines`.
    if (kind >= 90) line[random() % line.size()] = odd_bytes[random() % odd_bytes.size()];
    if (kind == 89) line = "\n";
    if (kind == 88) line = std::string(70000, 'x') + line;
    log += to_file_text(line);
    // A stray carriage return after the line end becomes the first byte of the next line.
    if (kind == 87) log += '\r';
  }
  if (percent(random) < 30 && !log.empty()) log.pop_back();  // no line end at the very end
  return log;
}

class ReportAgreement : public LogFolder {};

TEST_F(ReportAgreement, BuildReportReadsAnyLogAsThePlainReadingDoes) {
  // The fixed seed lets a failing round be repeated with the same build.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const std::string log = random_log(random);
    close_score_file(file_);
    open_log(log);
    // Counted from the file because of the joined and split lines, so that the skips below fall
    // just before, at and past the real end. An empty log makes lines - 1 negative, which must
    // read as no skip.
    const std::int64_t lines = count_lines(file_, 0);
    for (CharacterCode selection : {'l', 'a', 'k'}) {
      for (std::int64_t skip : {std::int64_t{0}, std::int64_t{-4}, std::int64_t{1}, lines / 2,
                                lines - 1, lines, lines + 10}) {
        // Both sides go through format_report, so a difference comes from the tallying and not
        // from the wording.
        ASSERT_EQ(build_report(file_, selection, skip),
                  format_report(selection, plain_tally(log, selection, skip)))
            << "round " << round << ", selection " << selection << ", skip " << skip;
      }
    }
  }
}

}  // namespace
