// The table is built from a list of rows and one of columns, each a roster place or the total,
// so that the whole table and a fitted one are the same code with different lists and cell
// widths. Widths are in bytes of Shift_JIS, which are columns on the screen.
#include "forms/matrix_text.h"

#include <algorithm>
#include <vector>

#include "forms/palette.h"
#include "forms/percentage.h"
#include "forms/report_text.h"
#include "forms/tally_text.h"
#include "forms/text_columns.h"
#include "forms/window_words.h"

namespace {

constexpr std::size_t TOTAL = ROSTER_SIZE;  // the place of the totals in a list of rows or columns

// A row's or column's name: the character's, or the totals'.
std::string_view label_of(std::size_t place) {
  return place == TOTAL ? std::string_view(TEXT_TOTAL) : roster_name(place, Encoding::shift_jis);
}

const Tally& cell_of(const MatrixFigures& f, std::size_t own, std::size_t opponent) {
  if (own == TOTAL) return opponent == TOTAL ? f.total : f.opponent_totals[opponent];
  return opponent == TOTAL ? f.own_totals[own] : f.cells[own][opponent];
}

// The rate in whole percent, an exact half to the even one, for cells too narrow for two
// decimals.
std::string whole_percent(const Tally& t) {
  __extension__ typedef unsigned __int128 Wide;
  const Wide n = static_cast<Wide>(t.matches());
  const Wide scaled = static_cast<Wide>(t.wins) * 100;
  auto percent = static_cast<std::uint64_t>(scaled / n);
  const Wide twice_rest = (scaled % n) * 2;
  if (twice_rest > n || (twice_rest == n && percent % 2 == 1)) ++percent;
  return std::to_string(percent) + "%";
}

std::string rate(const Tally& t, bool whole) {
  return whole ? whole_percent(t) : format_percentage(t.wins, t.losses) + "%";
}

// A cell's colours by how far its rate is from even, in the palette's steps. A rate that rests
// on few matches gets the palest step of its side, whatever it is, with faded figures.
std::string cell_colour(const Tally& t) {
  const std::int64_t n = t.matches();
  const std::int64_t percent_wins = 100 * t.wins;
  // How far from even, in steps: 55%, 65% and 80% each way.
  const bool won = 2 * t.wins > n;
  const std::int64_t away = won ? percent_wins : 100 * n - percent_wins;
  std::size_t step = away >= 80 * n ? 3 : away >= 65 * n ? 2 : away >= 55 * n ? 1 : 0;
  if (n < SOME_MATCHES) step = std::min<std::size_t>(step, 2);
  TerminalColours colour =
      step == 0 ? TERMINAL_MIDDLE : (won ? TERMINAL_WON : TERMINAL_LOST)[step - 1];
  if (n < FEW_MATCHES) {
    colour = {
        step == 0 ? TERMINAL_MIDDLE.background : (won ? TERMINAL_WON : TERMINAL_LOST)[0].background,
        TERMINAL_FADED_INK};
  }
  return "\x1b[48;5;" + std::to_string(colour.background) + ";38;5;" + std::to_string(colour.text) +
         "m";
}

constexpr std::string_view RESET = "\x1b[0m";

struct Table {
  std::vector<std::size_t> rows;     ///< roster places, then TOTAL
  std::vector<std::size_t> columns;  ///< roster places, then TOTAL
  std::vector<std::size_t> widths;   ///< of each column, without the space before it
  std::size_t label_width = 0;
  bool letters = false;      ///< letters over the columns, with a legend
  bool whole = false;        ///< rates in whole percent
  bool letter_rows = false;  ///< letters beside the rows as well
  std::size_t gap = 1;       ///< spaces before each column
};

std::string letter_of(std::size_t place) {
  return std::string(1, static_cast<char>(FIRST_CHARACTER + place));
}

std::string head_of(const Table& t, std::size_t place) {
  return place == TOTAL || !t.letters ? std::string(label_of(place)) : letter_of(place);
}

std::string row_label(const Table& t, std::size_t place) {
  return place == TOTAL || !t.letter_rows ? std::string(label_of(place)) : letter_of(place);
}

void measure_labels(Table& t) {
  t.label_width = 0;
  for (const std::size_t own : t.rows)
    t.label_width = std::max(t.label_width, row_label(t, own).size());
}

// Each column as wide as its head and its widest figure.
void measure(const MatrixFigures& f, Table& t) {
  t.widths.clear();
  for (const std::size_t opponent : t.columns) {
    std::size_t widest = head_of(t, opponent).size();
    for (const std::size_t own : t.rows) {
      const Tally& c = cell_of(f, own, opponent);
      if (c.matches() == 0) continue;
      widest = std::max({widest, tally_counts(c).size(), rate(c, t.whole).size()});
    }
    t.widths.push_back(widest);
  }
}

std::size_t table_width(const Table& t) {
  std::size_t width = t.label_width;
  for (const std::size_t w : t.widths) width += w + t.gap;
  return width;
}

void cell(std::string& out, const Tally& c, std::string_view text, std::size_t width,
          std::size_t gap, bool colour) {
  out.append(gap, ' ');
  if (!colour || c.matches() == 0) {
    pad_left(out, text, width);
    return;
  }
  out += cell_colour(c);
  pad_left(out, text, width);
  out += RESET;
}

// The rows over the columns from `first` to before `last`.
void block(std::string& out, const MatrixFigures& f, const Table& t, std::size_t first,
           std::size_t last, bool colour) {
  const std::string_view corner = MATRIX_OWN_VS;
  pad_right(out, t.label_width >= corner.size() ? corner : "", t.label_width);
  for (std::size_t i = first; i < last; ++i) {
    out.append(t.gap, ' ');
    pad_left(out, head_of(t, t.columns[i]), t.widths[i]);
  }
  out += '\n';
  for (const std::size_t own : t.rows) {
    for (int line = 0; line < 2; ++line) {
      pad_right(out, line == 0 ? row_label(t, own) : "", t.label_width);
      for (std::size_t i = first; i < last; ++i) {
        const Tally& c = cell_of(f, own, t.columns[i]);
        const std::string text = c.matches() == 0 ? ""
                                 : line == 0      ? tally_counts(c)
                                                  : rate(c, t.whole);
        cell(out, c, text, t.widths[i], t.gap, colour);
      }
      out += '\n';
    }
  }
}

// "a:霊夢 b:魔理沙 ...", broken into lines within `width`: the characters over the columns,
// and beside the rows where they have letters too.
void legend(std::string& out, const Table& t, std::size_t width) {
  std::vector<std::size_t> named(t.columns.begin(), t.columns.end());
  if (t.letter_rows) named.insert(named.end(), t.rows.begin(), t.rows.end());
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  std::size_t line = 0;
  for (const std::size_t place : named) {
    if (place == TOTAL) continue;
    const std::string entry = letter_of(place) + ":" + std::string(label_of(place));
    if (line > 0 && line + 1 + entry.size() > width) {
      out += '\n';
      line = 0;
    }
    if (line > 0) {
      out += ' ';
      ++line;
    }
    out += entry;
    line += entry.size();
  }
  out += '\n';
}

}  // namespace

std::string matrix_text(const MatrixFigures& f, const MatrixLayout& layout) {
  std::string out = window_line(f.window, f.total.matches(), f.choice);
  Table t;
  const bool fitted = layout.width.has_value();
  for (std::size_t place = 0; place < ROSTER_SIZE; ++place) {
    if (!fitted || layout.all || f.own_totals[place].matches() > 0) t.rows.push_back(place);
    if (!fitted || layout.all || f.opponent_totals[place].matches() > 0) {
      t.columns.push_back(place);
    }
  }
  t.rows.push_back(TOTAL);
  t.columns.push_back(TOTAL);
  if (!fitted) {
    // The whole table as it always was: every name over a column as wide as the widest name,
    // two decimals.
    t.label_width = LONGEST_SHIFT_JIS_NAME_BYTES;
    measure(f, t);
    const std::size_t widest = *std::max_element(t.widths.begin(), t.widths.end());
    t.widths.assign(t.columns.size(), std::max(LONGEST_SHIFT_JIS_NAME_BYTES, widest));
    block(out, f, t, 0, t.columns.size(), layout.colour);
    return out;
  }
  if (f.total.matches() == 0 && !layout.all) {
    out += MATRIX_NO_MATCHES;
    return out;
  }
  // A line as wide as the terminal makes some consoles wrap before its line end, which then
  // leaves an empty line: one column is kept free.
  const std::size_t width = static_cast<std::size_t>(std::max(*layout.width - 1, 1));
  // The first of these that fits: names over the columns, then letters, then whole percent,
  // then letters beside the rows too, each with two spaces between the columns before one.
  struct Step {
    bool letters, whole, letter_rows;
  };
  for (const Step& step : {Step{false, false, false}, Step{true, false, false},
                           Step{true, true, false}, Step{true, true, true}}) {
    t.letters = step.letters;
    t.whole = step.whole;
    t.letter_rows = step.letter_rows;
    measure_labels(t);
    measure(f, t);
    t.gap = 2;
    if (table_width(t) <= width) break;
    t.gap = 1;
    if (table_width(t) <= width) break;
  }
  if (t.letters) legend(out, t, width);
  // Too wide still: the columns in blocks, as many in each as fit beside the row names.
  for (std::size_t first = 0; first < t.columns.size();) {
    std::size_t last = first + 1;
    std::size_t used = t.label_width + t.widths[first] + t.gap;
    while (last < t.columns.size() && used + t.widths[last] + t.gap <= width) {
      used += t.widths[last++] + t.gap;
    }
    if (first > 0) out += '\n';
    block(out, f, t, first, last, layout.colour);
    first = last;
  }
  return out;
}
