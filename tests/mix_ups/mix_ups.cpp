// Calls that mix up the player's own character, the opponent and the outcome. Built with
// MIX_UP=0, the right calls alone, it must build; with MIX_UP=n, the call marked "mix-up n"
// must be what fails to build (tests/mix_ups/mix_ups_test.sh).
#include "log/line_fields.h"
#include "log/record_match.h"
#include "log/score_line.h"
#include "stats/report.h"
#include "stats/tally.h"
#include "words/typed_words.h"

#ifndef MIX_UP
#error "MIX_UP names the mix-up to build, 0 for none"
#endif

void right_calls(ScoreFile& file, const MatchTable& table, Own own, Opponent opponent,
                 Outcome outcome, const LineFields& fields) {
  record_match(file, own, opponent, outcome);
  format_score_line(1, own, opponent, outcome);
  cell(table, own, opponent);
  against_each(table, own);
  const LineFields same{own, opponent, outcome};
  const bool mirror = fields.own == same.own && fields.opponent == opponent;
  const Own typed = parse_character<Own>("a");
  ReportFigures figures;
  build_report_figures(file, mirror ? typed : Own::all, {}, figures);
#if MIX_UP == 1
  record_match(file, opponent, own, outcome);  // mix-up 1: own and opponent swapped
#elif MIX_UP == 2
  format_score_line(1, own, outcome, opponent);  // mix-up 2: an outcome for the opponent
#elif MIX_UP == 3
  cell(table, opponent, own);  // mix-up 3: the tally's row and column swapped
#elif MIX_UP == 4
  against_each(table, opponent);  // mix-up 4: an opponent for the selection
#elif MIX_UP == 5
  const LineFields swapped{opponent, own, outcome};  // mix-up 5: the fields out of order
#elif MIX_UP == 6
  record_match(file, 'a', 'b', outcome);  // mix-up 6: letters that say neither side
#elif MIX_UP == 7
  const bool same_character = fields.own == fields.opponent;  // mix-up 7: own against opponent
#elif MIX_UP == 8
  const Own read = parse_character<Opponent>("a");  // mix-up 8: an opponent read for own
#elif MIX_UP == 9
  build_report_figures(file, outcome, {}, figures);  // mix-up 9: an outcome for the selection
#endif
}
