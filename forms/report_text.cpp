/*
 * Lays the report out as Shift_JIS text: a header, the window, a row per opponent, the total, the
 * best and worst opponents and the form. Text collects in one string; when a note follows a row,
 * that string is handed over as a piece before the note's own pieces, so the list read in order is
 * the whole report. The version returning a string runs the same code with an empty NotesRead and
 * joins what comes back, so the two layouts cannot drift apart.
 */
#include "forms/report_text.h"

#include <array>
#include <utility>

#include "forms/interval_text.h"
#include "forms/percentage.h"
#include "forms/text_columns.h"
#include "forms/window_words.h"
#include "stats/standings.h"

namespace {

constexpr std::size_t NAME_WIDTH = LONGEST_SHIFT_JIS_NAME_BYTES;
constexpr std::size_t COUNT_WIDTH = 7;
constexpr std::size_t RATE_WIDTH = 9;
// "99.99-100.00" with two spaces before it: the table stays within 80 columns (77).
constexpr std::size_t INTERVAL_WIDTH = 14;
constexpr std::size_t RUN_WIDTH = 10;

std::string current_run(const Runs& s) {
  if (s.current.length == 0) return "-";
  return std::to_string(s.current.length) +
         std::string(s.current_won ? TEXT_WIN_RUN : TEXT_LOSS_RUN);
}

void report_row(std::string& out, std::string_view name, const Tally& t, const Runs& s) {
  pad_right(out, name, NAME_WIDTH);
  // With no matches there is no rate to show, so the row ends after the name and the word for
  // unmet; the interval and the runs are not asked for.
  if (t.matches() == 0) {
    out += ' ';
    out += TEXT_UNMET;
    out += '\n';
    return;
  }
  pad_left(out, std::to_string(t.wins), COUNT_WIDTH);
  pad_left(out, std::to_string(t.losses), COUNT_WIDTH);
  pad_left(out, format_percentage(t.wins, t.losses) + "%", RATE_WIDTH);
  const Interval interval = wilson_interval(t.wins, t.losses);
  pad_left(out, format_low(interval) + "-" + format_high(interval), INTERVAL_WIDTH);
  pad_left(out, current_run(s), RUN_WIDTH);
  pad_left(out, std::to_string(s.longest_win.length), RUN_WIDTH);
  pad_left(out, std::to_string(s.longest_loss.length), RUN_WIDTH);
  out += '\n';
}

// "得意 (5試合以上で勝ち越し、下限の高い順): 咲夜 霊夢 紫": the names alone, as their figures stand
// in the table above, so that three of the longest still fit in 80 columns.
void standing_line(std::string& out, std::string_view head, std::string_view rule,
                   std::int64_t least_matches, const std::vector<std::size_t>& places) {
  out += head;
  out += " (";
  // A threshold below 1 is printed as 1: with least_matches 0 the rule reads "(1...", since an
  // opponent never met has no rate to rank.
  out += std::to_string(std::max<std::int64_t>(least_matches, 1));
  out += rule;
  if (places.empty()) {
    out += ' ';
    out += TEXT_NONE;
  }
  for (const std::size_t place : places) {
    out += ' ';
    out += roster_name(place, Encoding::shift_jis);
  }
  out += '\n';
}

}  // namespace

std::string report_text(const ReportFigures& f) {
  std::string out;
  for (const TextPiece& piece : report_text(f, NotesRead{})) out += piece.text;
  return out;
}

std::vector<TextPiece> report_text(const ReportFigures& f, const NotesRead& notes) {
  std::vector<TextPiece> pieces;
  std::string out(REPORT_HEADER);
  out += f.selection == Own::all ? TEXT_ALL : code_to_name(f.selection);
  out += '\n';
  out += window_line(f.window, f.total.matches(), f.choice);
  pad_right(out, TEXT_OPPONENT, NAME_WIDTH);
  pad_left(out, WIN, COUNT_WIDTH);
  pad_left(out, TEXT_LOSSES, COUNT_WIDTH);
  pad_left(out, REPORT_RATE, RATE_WIDTH);
  pad_left(out, TEXT_INTERVAL, INTERVAL_WIDTH);
  pad_left(out, TEXT_CURRENT, RUN_WIDTH);
  pad_left(out, TEXT_LONGEST_WIN, RUN_WIDTH);
  pad_left(out, TEXT_LONGEST_LOSS, RUN_WIDTH);
  out += '\n';
  // One index picks the name, the figures in `against` and the letter for the notes (i = 1 gives
  // FIRST_CHARACTER + 1), so all three must keep the roster's order.
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    report_row(out, roster_name(i, Encoding::shift_jis), f.against[i].tally, f.against[i].runs);
    const Opponent opponent{static_cast<char>(FIRST_CHARACTER + i)};
    for (const Note* note : notes_under(notes, f.selection, opponent)) {
      std::string head = "  ";
      // The "any" heading marks a note written for every own character inside a report on a single
      // one; in a report on all of them the distinction says nothing.
      head += note->own == Own::all && f.selection != Own::all ? TEXT_NOTE_ANY : TEXT_NOTE;
      // The exchange leaves `out` empty for the rows that follow. For a second note under the same
      // opponent it hands over an empty piece, which adds nothing to the text.
      pieces.push_back({std::exchange(out, {})});
      append_note_lines(pieces, head, note->text, 4);
    }
  }
  report_row(out, TEXT_TOTAL, f.total, f.runs);
  const Standings standings = rank_opponents(opponent_tallies(f), f.least_matches);
  standing_line(out, TEXT_BEST, TEXT_BEST_RULE, f.least_matches, standings.best);
  standing_line(out, TEXT_WORST, TEXT_WORST_RULE, f.least_matches, standings.worst);
  out += TEXT_FORM;
  out += f.form.matches > 0 ? form_text(f.form, TEXT_WIN_MARK, TEXT_LOSS_MARK) : "-";
  out += '\n';
  pieces.push_back({std::move(out)});
  return pieces;
}
