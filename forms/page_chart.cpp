/*
 * Draws the matchup matrix as an SVG grid appended to the caller's string. The page function works
 * out the geometry, then writes the heads, the rows with their totals, the bottom row of totals,
 * the outlines and the legend. Cells and totals go through the same cell function, so they share
 * its colouring, fading and tooltip. Elements drawn later lie over earlier ones, so the order of
 * the steps matters.
 */
#include "forms/page_chart.h"

#include "forms/interval_text.h"
#include "forms/palette.h"
#include "forms/svg.h"
#include "forms/tally_text.h"
#include "stats/interval.h"
#include "words/report_words.h"

namespace {

// The tally must hold at least one match, as an empty one would give 0/0, which is not a number;
// the cell function returns before calling this for an empty tally.
double rate_of(const Tally& t) {
  return static_cast<double>(t.wins) / static_cast<double>(t.matches());
}

// Units of the viewBox. The cell for own place 2 and opponent place 3 starts at x = 96 + 3 × 66 =
// 294 and y = 40 + 2 × 40 = 120. The gap sets the totals apart from the grid.
constexpr double LABEL_W = 96, CELL_W = 66, CELL_H = 40, HEADER_H = 40, GAP = 8, TOTAL_W = 74;
constexpr double LEGEND_H = 46;

// One cell: coloured by its rate, faded when the matches are few, blank when never met; its
// tooltip names the pairing, the figures and the interval.
void chart_cell(std::string& out, double x, double y, double w, const Tally& t,
                std::string_view kind, std::string_view own, std::string_view opponent) {
  out += "<g class=\"" + std::string(kind);
  // An unmet cell doesn't get this class, though its count is below the limit too.
  if (t.matches() > 0 && t.matches() < FEW_MATCHES) out += " few";
  out += "\" data-own=\"";
  svg::append_escaped(out, own);
  out += "\" data-opponent=\"";
  svg::append_escaped(out, opponent);
  out += "\">\n";
  if (t.matches() == 0) {
    // The rectangle is inset by 1 on each side, which leaves 2 units between neighbours.
    svg::rect(out, x + 1, y + 1, w - 2, CELL_H - 2,
              "fill=\"" + std::string(PAPER_HEX) + "\" stroke=\"#dddddd\"");
    out += "</g>\n";
    return;
  }
  const Interval i = wilson_interval(t.wins, t.losses);
  // An empty name marks a total: the tooltip puts the word for all characters in its place, while
  // the data attributes above stay empty.
  svg::tooltip(out, std::string(own.empty() ? TEXT_ALL.utf8 : own) + std::string(PAGE_VERSUS) +
                        std::string(opponent.empty() ? TEXT_ALL.utf8 : opponent) + ": " +
                        tally_counts(t) + " " + tally_percent(t) + std::string(PAGE_LIST_COMMA) +
                        std::string(TEXT_INTERVAL.utf8) + " " + format_low(i) + "–" +
                        format_high(i) + "%");
  const double rate = rate_of(t);
  const bool few = t.matches() < FEW_MATCHES;
  svg::rect(out, x + 1, y + 1, w - 2, CELL_H - 2,
            "fill=\"" + svg::hex(rate_rgb(rate)) + "\"" + (few ? " fill-opacity=\"0.3\"" : ""));
  // The figures' ink follows the background: on a faded cell the colour chosen for the
  // full-strength rate would not suit, so a fixed faded ink replaces it.
  const std::string colour = "fill=\"" + std::string(few ? FADED_INK_HEX : rate_text_hex(rate)) +
                             "\" text-anchor=\"middle\"";
  svg::text(out, x + w / 2, y + 17, colour + " class=\"wl\" font-size=\"13\"", tally_counts(t));
  svg::text(out, x + w / 2, y + 32, colour + " class=\"pc\" font-size=\"11\"", tally_percent(t));
  out += "</g>\n";
}

}  // namespace

void page_chart(std::string& out, const MatrixFigures& m, Own selection) {
  const double total_x = LABEL_W + ROSTER_SIZE * CELL_W + GAP;
  const double total_y = HEADER_H + ROSTER_SIZE * CELL_H + GAP;
  const double width = total_x + TOTAL_W;
  const double height = total_y + CELL_H + LEGEND_H;
  // For all characters this is one past the last place, so no head matches it and the outlines and
  // their legend note are left out.
  const std::size_t own_place =
      selection == Own::all ? ROSTER_SIZE : static_cast<std::size_t>(roster_index(selection));
  // The selected character's head, row and column stand out: its row is what the player
  // plays, its column the same matchup seen from the other side.
  auto head = [own_place](std::size_t place) {
    // Both class names go in one attribute, since an element can't carry the same attribute twice.
    return std::string(place == own_place ? "font-weight=\"bold\" class=\"head own\""
                                          : "class=\"head\"");
  };
  out += "<svg class=\"chart\" viewBox=\"0 0 " + svg::number(width) + " " + svg::number(height) +
         "\" role=\"img\" aria-label=\"";
  out += PAGE_CHART;
  out += "\">\n";
  svg::text(out, LABEL_W - 8, HEADER_H - 24, "text-anchor=\"end\" font-size=\"11\" fill=\"#555\"",
            PAGE_OWN_VS);
  for (std::size_t o = 0; o < ROSTER_SIZE; ++o) {
    svg::text(out, LABEL_W + CELL_W * (o + 0.5), HEADER_H - 8,
              "text-anchor=\"middle\" font-size=\"12\" " + head(o), roster_name(o, Encoding::utf8));
  }
  svg::text(out, total_x + TOTAL_W / 2, HEADER_H - 8,
            "text-anchor=\"middle\" font-size=\"12\" font-weight=\"bold\"", TEXT_TOTAL.utf8);
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    const double y = HEADER_H + CELL_H * own;
    svg::text(out, LABEL_W - 8, y + CELL_H / 2 + 4,
              "text-anchor=\"end\" font-size=\"12\" " + head(own),
              roster_name(own, Encoding::utf8));
    for (std::size_t o = 0; o < ROSTER_SIZE; ++o) {
      chart_cell(out, LABEL_W + CELL_W * o, y, CELL_W, m.cells[own][o], "cell",
                 roster_name(own, Encoding::utf8), roster_name(o, Encoding::utf8));
    }
    chart_cell(out, total_x, y, TOTAL_W, m.own_totals[own], "total",
               roster_name(own, Encoding::utf8), "");
  }
  svg::text(out, LABEL_W - 8, total_y + CELL_H / 2 + 4,
            "text-anchor=\"end\" font-size=\"12\" font-weight=\"bold\"", TEXT_TOTAL.utf8);
  // These totals sum over the own characters, so here the own name is the empty one; the corner
  // cell after them leaves both empty.
  for (std::size_t o = 0; o < ROSTER_SIZE; ++o) {
    chart_cell(out, LABEL_W + CELL_W * o, total_y, CELL_W, m.opponent_totals[o], "total", "",
               roster_name(o, Encoding::utf8));
  }
  chart_cell(out, total_x, total_y, TOTAL_W, m.total, "total", "", "");
  // Drawn after the cells so that their backgrounds don't cover the outline, and without a fill so
  // that the figures stay visible. The dashes tell the column from the row where they cross.
  if (own_place < ROSTER_SIZE) {
    const std::string outline =
        "fill=\"none\" stroke=\"" + std::string(INK_HEX) + "\" stroke-width=\"2.5\"";
    svg::rect(out, LABEL_W, HEADER_H + CELL_H * own_place, ROSTER_SIZE * CELL_W, CELL_H,
              "class=\"own-row\" " + outline);
    svg::rect(out, LABEL_W + CELL_W * own_place, HEADER_H, CELL_W, ROSTER_SIZE * CELL_H,
              "class=\"own-column\" " + outline + " stroke-dasharray=\"5 3\"");
  }

  // The legend: the scale in steps of 10%, and what a faded cell means.
  const double legend_y = total_y + CELL_H + 14;
  constexpr double STEP_W = 26;
  // Eleven steps, as both 0% and 100% have one; dividing by 10.0 rather than 10 keeps the
  // fractions.
  for (int i = 0; i <= 10; ++i) {
    svg::rect(out, LABEL_W + STEP_W * i, legend_y, STEP_W, 12,
              "fill=\"" + svg::hex(rate_rgb(i / 10.0)) + "\"");
  }
  // Labels stand under the steps for 0, 50 and 100%, centred by the added half step: the 50% one
  // is at 5.5 × 26 = 143 from the scale's left end.
  for (int i = 0; i <= 10; i += 5) {
    svg::text(out, LABEL_W + STEP_W * (i + 0.5), legend_y + 26,
              "text-anchor=\"middle\" font-size=\"10\"", std::to_string(i * 10) + "%");
  }
  std::string note(PAGE_CHART_KEY);
  note += std::to_string(FEW_MATCHES);
  note += PAGE_CHART_FEW;
  if (own_place < ROSTER_SIZE) note += PAGE_CHART_OWN;
  // The scale ends 11 × 26 = 286 units from its start, and the note follows 12 units later.
  svg::text(out, LABEL_W + STEP_W * 11 + 12, legend_y + 10, "font-size=\"11\" fill=\"#333\"", note);
  out += "</svg>\n";
}
