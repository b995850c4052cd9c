/*
 * Checks the menus' report from its formatting up to reading a log. Fixed tables are compared with
 * text built by the helpers below, single lines with the one tally they should change, and small
 * logs with reports worked out by hand. The last test compares random logs with a plain reading of
 * the same text, so that the two ways of counting have to agree for every window and selection
 * tried.
 */
#include "forms/win_rate.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/log_folder.h"
#include "tests/plain_tally.h"

namespace {

// The expected words are spelled as Shift_JIS bytes, since the report is in that encoding while
// this source is not.
const std::string UNMET = "\x96\xa2\x91\x98\x8b\xf6\n";  // 未遭遇
const std::string A_NAME = "\x97\xec\x96\xb2";           // 霊夢
const std::string B_NAME = "\x96\x82\x97\x9d\x8d\xb9";   // 魔理沙

// The expected report: "使用キャラ <name>" unless for all, then each opponent with its figures.
std::string report(Own selection, const std::map<char, std::string>& figures) {
  std::string text;
  if (selection != Own::all) {
    text +=
        "\x8e\x67\x97\x70\x83\x4c\x83\x83\x83\x89 " + std::string(code_to_name(selection)) + "\n";
  }
  // An opponent absent from `figures` is expected as unmet, so a test names just the ones it gave
  // matches, and a count that strays to another opponent still fails the comparison.
  for (char c = 'a'; c <= 'k'; ++c) {
    text += std::string(code_to_name(Opponent{c})) + " ";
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

TEST(Report, ShowsEachOpponentInRosterOrder) {
  TallyTable table{};
  // Index 1 is the second of the roster, the letter 'b'.
  table[1] = {3, 1};
  EXPECT_EQ(format_report(Own{'a'}, table), report(Own{'a'}, {{'b', figures(3, 1, "75.00")}}));
  // 使用キャラ 霊夢 / 霊夢 未遭遇 / 魔理沙 3勝1敗 勝率75.00%
  const std::string opening = "\x8e\x67\x97\x70\x83\x4c\x83\x83\x83\x89 " + A_NAME + "\n" + A_NAME +
                              " " + UNMET + B_NAME +
                              " 3\x8f\x9f"
                              "1\x94\x73 \x8f\x9f\x97\xa6"
                              "75.00%\n";
  // The literal is broken before "1" because a hex escape takes in all the hex digits after it:
  // "\x9f1" would be read as one escape. Spelling this start out byte by byte also checks the
  // helpers, which build the other expectations.
  EXPECT_EQ(format_report(Own{'a'}, table).substr(0, opening.size()), opening);
  EXPECT_EQ(format_report(Own::all, TallyTable{}), report(Own::all, {}));
}

TEST(Report, CountsPast127) {
  TallyTable table{};
  // 128 and 200 do not fit a signed byte and 300 fits no byte at all, so a narrow counter would
  // show here. 128 wins of 428 are 29.906...%, printed as 29.91.
  table[10] = {200, 0};
  table[0] = {128, 300};
  EXPECT_EQ(format_report(Own{'c'}, table), report(Own{'c'}, {{'a', figures(128, 300, "29.91")},
                                                              {'k', figures(200, 0, "100.00")}}));
}

// A case is one line of a log, the selection it is counted for and the single tally it may change.
struct TallyCase {
  const char* name;
  Own selection;
  std::string line;
  char opponent;  ///< whose tally changes, or 0 for none
  bool win;
  friend void PrintTo(const TallyCase& c, std::ostream* os) { *os << c.name; }
};

class TallyLine : public testing::TestWithParam<TallyCase> {};

TEST_P(TallyLine, CountsOnlyRecognisedLinesOfTheSelection) {
  const TallyCase& c = GetParam();
  MatchTable counted;
  const LineFields fields = parse_fields(c.line);
  tally_lines(counted, {&fields, 1});
  const TallyTable table = against_each(counted, c.selection);
  TallyTable expected{};
  // An opponent of 0 leaves `expected` all zero, so a line that must be ignored may not touch any
  // tally.
  if (c.opponent) ++(c.win ? expected[c.opponent - 'a'].wins : expected[c.opponent - 'a'].losses);
  // Going through the whole roster also catches a match counted under the wrong opponent.
  for (int i = 0; i < ROSTER_SIZE; ++i) {
    EXPECT_EQ(table[i].wins, expected[i].wins) << i;
    EXPECT_EQ(table[i].losses, expected[i].losses) << i;
  }
}

// An own name that is not known still counts when all characters are selected, but a line without
// its "vs", its outcome or a known opponent does not. The line with 'g' on both sides changes one
// tally, the one against 'g'.
INSTANTIATE_TEST_SUITE_P(
    Lines, TallyLine,
    testing::Values(
        TallyCase{"OwnCharacterSelected", Own{'a'},
                  format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win), 'b', true},
        TallyCase{"OtherOwnCharacter", Own{'a'},
                  format_score_line(1, Own{'c'}, Opponent{'b'}, Outcome::win), 0, false},
        TallyCase{"AllCharacters", Own::all,
                  format_score_line(1, Own{'c'}, Opponent{'b'}, Outcome::loss), 'b', false},
        TallyCase{"SameCharacterBothSides", Own{'g'},
                  format_score_line(1, Own{'g'}, Opponent{'g'}, Outcome::loss), 'g', false},
        TallyCase{"AllCountsUnknownOwn", Own::all, "x vs \x8e\x87 \x8f\x9f\n", 'i', true},
        TallyCase{"NoOutcome", Own::all, "\x97\xec\x96\xb2 vs \x8e\x87\n", 0, false},
        TallyCase{"NoVs", Own::all, "\x97\xec\x96\xb2 \x8e\x87 \x8f\x9f\n", 0, false},
        TallyCase{"NoOpponentName", Own::all, "\x97\xec\x96\xb2 vs ? \x8f\x9f\n", 0, false},
        TallyCase{"Blank", Own::all, "\n", 0, false},
        TallyCase{"SevenDigitNumber", Own{'e'},
                  format_score_line(1234567, Own{'e'}, Opponent{'f'}, Outcome::win), 'f', true}));

class BuildReport : public LogFolder {
 protected:
  std::string report_for(Own selection, std::optional<std::int64_t> latest = {}) {
    // "no report" equals no text a report can have, so an unexpected failure to read shows up as a
    // failed comparison.
    return build_report(file_, selection, {latest}).value_or("no report");
  }
};

TEST_F(BuildReport, TalliesTheWindowOfTheLog) {
  std::string log;
  for (const auto& [own, opp, outcome] : {std::tuple{Own{'a'}, Opponent{'b'}, Outcome::win},
                                          {Own{'a'}, Opponent{'b'}, Outcome::loss},
                                          {Own{'c'}, Opponent{'a'}, Outcome::win},
                                          {Own{'a'}, Opponent{'a'}, Outcome::win}}) {
    // All the lines carry the number 1: the window goes by a line's place in the log and not by
    // the number written in it.
    log += to_file_text(format_score_line(1, own, opp, outcome));
  }
  open_log(log + "\r\nnoise\r\n");
  EXPECT_EQ(report_for(Own{'a'}),
            report(Own{'a'}, {{'a', figures(1, 0, "100.00")}, {'b', figures(1, 1, "50.00")}}));
  EXPECT_EQ(report_for(Own{'a'}, 100), report_for(Own{'a'}));
  // The window counts lines, not matches. After the four matches come an empty line and "noise",
  // so the latest 3 lines hold just the last match, and the latest 4 hold the last two, both won
  // against 'a'. A window of 100 is more than the log has and takes all of it; 0 takes nothing.
  EXPECT_EQ(report_for(Own{'a'}, 3), report(Own{'a'}, {{'a', figures(1, 0, "100.00")}}));
  EXPECT_EQ(report_for(Own::all, 4), report(Own::all, {{'a', figures(2, 0, "100.00")}}));
  EXPECT_EQ(report_for(Own::all, 0), report(Own::all, {}));
}

TEST_F(BuildReport, EmptyLogMeetsNobody) {
  open_log("");
  EXPECT_EQ(report_for(Own{'k'}), report(Own{'k'}, {}));
}

TEST_F(BuildReport, NoReportFromAnUnreadableLog) {
  std::string log;
  for (int i = 0; i < 5000; ++i)
    log += to_file_text(format_score_line(i, Own{'a'}, Opponent{'b'}, Outcome::win));
  open_log(log);
  // The log has to run past READ_BLOCK_SIZE for the failure set there to be met. The whole log and
  // the latest 5 lines must then both give no report, even though the start of the file can be
  // read.
  file_.handle.failing_reads_from = READ_BLOCK_SIZE;
  EXPECT_EQ(build_report(file_, Own{'a'}, {}), std::nullopt);
  EXPECT_EQ(build_report(file_, Own::all, {5}), std::nullopt);
}

class ReportAgreement : public LogFolder {};

TEST_F(ReportAgreement, BuildReportReadsAnyLogAsThePlainReadingDoes) {
  // The fixed seed gives the same logs on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const std::string log = random_log(random);
    open_log(log);
    const std::int64_t lines = plain_line_count(log);
    // Besides all characters, the first and the last letter of the roster are tried, where an
    // index off by one would show.
    for (Own selection : {Own::all, Own{'a'}, Own{'k'}}) {
      // The windows go from longer than the log down to nothing. plain_tally is given the lines to
      // skip instead: for a log of 10 lines, a window of 5 skips 5, and one of 14 gives -4, which
      // has to mean skipping none.
      for (std::int64_t latest :
           {lines + 4, lines - 1, lines / 2, std::int64_t{1}, std::int64_t{0}}) {
        MatchTable in_parts;
        // The call with a fourth argument is the reading the message names "in parts"; its table
        // must match the plain one too. Its success is asserted first, since a failed read would
        // leave figures not worth comparing.
        ASSERT_TRUE(tally_log(file_, {latest}, in_parts, 3000));
        ASSERT_EQ(against_each(in_parts, selection), plain_tally(log, selection, lines - latest))
            << "in parts: round " << round << ", selection " << letter_of(selection);
        ASSERT_EQ(build_report(file_, selection, {latest}),
                  format_report(selection, plain_tally(log, selection, lines - latest)))
            << "round " << round << ", selection " << letter_of(selection) << ", latest " << latest;
      }
      // A window with no limit must equal the plain reading that skips nothing.
      ASSERT_EQ(build_report(file_, selection, {}),
                format_report(selection, plain_tally(log, selection, 0)));
    }
  }
}

}  // namespace
