/*
 * Lays out counted figures as text tables: report_text gives a row per opponent and a total row,
 * matrix_text a grid of own characters against opponents with totals at the right and bottom. Both
 * append to one string and walk the roster by index, so the figures must be in the order of
 * ROSTER_NAMES. Header and rows are padded to the same width constants, which is what keeps the
 * columns in line. Only the matrix can carry terminal colours.
 */
#include "stats/report_text.h"

#include <array>

#include "stats/percentage.h"

namespace {

constexpr std::size_t NAME_WIDTH = MAX_NAME_BYTES;
constexpr std::size_t COUNT_WIDTH = 7;
constexpr std::size_t RATE_WIDTH = 9;
constexpr std::size_t RUN_WIDTH = 10;
// Includes the space before each cell, so the text itself gets MAX_NAME_BYTES and a full name fits
// as a column heading.
constexpr std::size_t CELL_WIDTH = MAX_NAME_BYTES + 1;

void pad_right(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  // The subtraction is unsigned and would wrap for a longer text, which is instead kept whole and
  // pushes the rest of its line right.
  if (text.size() < width) out.append(width - text.size(), ' ');
}

void pad_left(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

std::string_view name_of(std::size_t index) { return ROSTER_NAMES[index]; }

std::string window_line(LogWindow window) {
  std::string line(TEXT_WINDOW);
  if (window.latest) {
    line += TEXT_LATEST;
    line += std::to_string(*window.latest);
    line += TEXT_MATCHES;
  } else {
    line += TEXT_WHOLE_LOG;
  }
  return line + '\n';
}

std::string current_run(const Streaks& s) {
  // An empty run has current_won false and would otherwise read as a losing run of 0.
  if (s.current.length == 0) return "-";
  return std::to_string(s.current.length) + std::string(s.current_won ? TEXT_WIN_RUN : TEXT_LOSS_RUN);
}

void report_row(std::string& out, std::string_view name, const Tally& t, const Streaks& s) {
  pad_right(out, name, NAME_WIDTH);
  if (t.matches() == 0) {
    out += ' ';
    out += TEXT_UNMET;
    out += '\n';
    return;
  }
  pad_left(out, std::to_string(t.wins), COUNT_WIDTH);
  pad_left(out, std::to_string(t.losses), COUNT_WIDTH);
  pad_left(out, format_percentage(t.wins, t.losses) + "%", RATE_WIDTH);
  pad_left(out, current_run(s), RUN_WIDTH);
  pad_left(out, std::to_string(s.longest_win.length), RUN_WIDTH);
  pad_left(out, std::to_string(s.longest_loss.length), RUN_WIDTH);
  out += '\n';
}

// A diverging scale around 50%: the further from even, the stronger the colour.
std::string_view cell_colour(const Tally& t) {
  // Shares are compared by cross-multiplying, without division or rounding: 13 wins in 20 give
  // 1300 >= 65 * 20, the strongest green. The lower bounds are strict so that the scale mirrors: 7
  // wins in 20 give 700 > 700, false, the strongest red. With no matches the first test would
  // hold, so matrix_row checks for that first.
  const std::int64_t percent_wins = 100 * t.wins;
  const std::int64_t n = t.matches();
  if (percent_wins >= 65 * n) return "\x1b[42;30m";
  if (percent_wins >= 55 * n) return "\x1b[102;30m";
  if (percent_wins > 45 * n) return "\x1b[47;30m";
  if (percent_wins > 35 * n) return "\x1b[101;30m";
  return "\x1b[41;97m";
}

constexpr std::string_view RESET = "\x1b[0m";

// One row of the matrix in two lines: wins-losses above, the rate below.
void matrix_row(std::string& out, std::string_view name, std::span<const Tally> cells,
                const Tally& total, bool colour) {
  for (int part = 0; part < 2; ++part) {
    pad_right(out, part == 0 ? name : "", NAME_WIDTH);
    // One pass more than there are cells, the last for the total.
    for (std::size_t i = 0; i <= cells.size(); ++i) {
      const Tally& t = i < cells.size() ? cells[i] : total;
      std::string text;
      if (t.matches() > 0) {
        text = part == 0 ? std::to_string(t.wins) + "-" + std::to_string(t.losses)
                         : format_percentage(t.wins, t.losses) + "%";
      }
      out += ' ';
      std::string cell;
      // Padded before any colour is added, since escape sequences take bytes but no width on the
      // screen. The colour therefore fills the whole cell.
      pad_left(cell, text, CELL_WIDTH - 1);
      if (colour && t.matches() > 0) {
        out += cell_colour(t);
        out += cell;
        out += RESET;
      } else {
        out += cell;
      }
    }
    out += '\n';
  }
}

}  // namespace

std::string report_text(const ReportFigures& f) {
  std::string out(REPORT_HEADER);
  out += f.selection == ALL_CHARACTERS ? TEXT_ALL : code_to_name(f.selection);
  out += '\n';
  out += window_line(f.window);
  pad_right(out, TEXT_OPPONENT, NAME_WIDTH);
  pad_left(out, REPORT_WINS, COUNT_WIDTH);
  pad_left(out, TEXT_LOSSES, COUNT_WIDTH);
  pad_left(out, REPORT_RATE, RATE_WIDTH);
  pad_left(out, TEXT_CURRENT, RUN_WIDTH);
  pad_left(out, TEXT_LONGEST_WIN, RUN_WIDTH);
  pad_left(out, TEXT_LONGEST_LOSS, RUN_WIDTH);
  out += '\n';
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    report_row(out, name_of(i), f.against[i].tally, f.against[i].streaks);
  }
  // Streaks over all opponents come ready in the figures, as they cannot be derived from the rows'
  // own streaks.
  report_row(out, TEXT_TOTAL, f.total, f.streaks);
  return out;
}

std::string matrix_text(const MatrixFigures& f, bool colour) {
  std::string out = window_line(f.window);
  pad_right(out, TEXT_OWN_VS, NAME_WIDTH);
  for (std::size_t i = 0; i <= ROSTER_SIZE; ++i) {
    out += ' ';
    pad_left(out, i < ROSTER_SIZE ? name_of(i) : TEXT_TOTAL, CELL_WIDTH - 1);
  }
  out += '\n';
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    matrix_row(out, name_of(own), f.cells[own], f.own_totals[own], colour);
  }
  // The bottom row's cells are the totals per opponent, and its last cell is the grand total.
  matrix_row(out, TEXT_TOTAL, f.opponent_totals, f.total, colour);
  return out;
}
