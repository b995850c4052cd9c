// How the page is put together: a short style sheet, then three SVG drawings, each from a
// function of its own (chart, trend, bars). Every drawing is laid out on a fixed grid in SVG
// units and scales with the page through its viewBox, so the screen and an A4 sheet show the
// same picture at different sizes. Figures shown as text are the same strings the command
// line prints (format_percentage), and every label is real text, so the page can be searched.
#include "stats/report_html.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "stats/percentage.h"

namespace {

// The diverging scale: orange for the matchups lost, blue for those won, pale at 50%. Blue
// against orange stays apart for every common kind of colour blindness, as red and green do
// not.
struct Colour {
  int r, g, b;
};
constexpr Colour LOSS_COLOUR = {179, 88, 6};
constexpr Colour MIDDLE_COLOUR = {247, 247, 247};
constexpr Colour WIN_COLOUR = {33, 102, 172};
// The same colours as WIN_COLOUR and LOSS_COLOUR in hex (33, 102, 172 is 21 66 ac), and again as
// .key-win and .key-loss in STYLE. A change to one has to be made in all three places, or lines,
// cells and headings disagree.
constexpr std::string_view WIN_HEX = "#2166ac";
constexpr std::string_view LOSS_HEX = "#b35806";

std::string hex(Colour c) {
  // Room for '#', six digits and the closing zero. Each component has to lie in 0 to 255, as a
  // larger one would take a third digit and be cut off.
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", c.r, c.g, c.b);
  return out;
}

// `rate` from 0 to 1.
Colour rate_colour(double rate) {
  // Maps the rate to -1 to 1 around 50%; the sign picks the end colour and the size says how far
  // to move from the middle towards it. A rate of 0.75 gives t = 0.5, halfway to blue: (140, 175,
  // 210). The 0.5 added in mix rounds to nearest, since the cast cuts the fraction off.
  const double t = std::clamp(rate * 2 - 1, -1.0, 1.0);
  const Colour end = t < 0 ? LOSS_COLOUR : WIN_COLOUR;
  const double s = t < 0 ? -t : t;
  auto mix = [s](int from, int to) { return static_cast<int>(from + (to - from) * s + 0.5); };
  return {mix(MIDDLE_COLOUR.r, end.r), mix(MIDDLE_COLOUR.g, end.g), mix(MIDDLE_COLOUR.b, end.b)};
}

// Dark text on pale cells, white on strong ones.
std::string_view text_colour(double rate) {
  return rate > 0.79 || rate < 0.21 ? "#ffffff" : "#1a1a1a";
}

// Needs at least one match, or it divides zero by zero; chart_cell returns early for an empty
// tally before it gets here.
double rate_of(const Tally& t) {
  return static_cast<double>(t.wins) / static_cast<double>(t.matches());
}

std::string number(double value) {
  char out[32];
  std::snprintf(out, sizeof out, "%.1f", value);
  return out;
}

// The double quote is escaped too, so the result fits both element text and attribute values in
// double quotes. The single quote is left as it is, so an attribute written with single quotes
// must not take its value from here. Text that is already escaped would be escaped twice.
void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

std::string_view name_of(std::size_t index) { return ROSTER_NAMES_UTF8[index]; }

std::string counts(const Tally& t) {
  return std::to_string(t.wins) + "-" + std::to_string(t.losses);
}

std::string percent(const Tally& t) { return format_percentage(t.wins, t.losses) + "%"; }

// A text element; `attributes` go inside the tag as they are.
void text(std::string& out, double x, double y, std::string_view attributes,
          std::string_view body) {
  // Only the body is escaped. The attributes are written raw, so callers build them from literals,
  // colours and numbers, and pass names and other free text as the body.
  out += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" ";
  out += attributes;
  out += '>';
  append_escaped(out, body);
  out += "</text>\n";
}

void rect(std::string& out, double x, double y, double w, double h, std::string_view attributes) {
  out += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(w) +
         "\" height=\"" + number(h) + "\" ";
  out += attributes;
  out += "/>\n";
}

std::string window_words(const LogWindow& window) {
  // Says how many were asked for, not how many were found; report_html prints the number of
  // matches actually counted beside it.
  if (!window.latest) return std::string(utf8<u8"全試合">);
  return std::string(utf8<u8"最新">) + std::to_string(*window.latest) + std::string(utf8<u8"試合">);
}

// The matchup chart ----------------------------------------------------------------------

constexpr double LABEL_W = 96, CELL_W = 66, CELL_H = 40, HEADER_H = 40, GAP = 8, TOTAL_W = 74;
constexpr double LEGEND_H = 46;

// One cell: coloured by its rate, faded when the matches are few, blank when never met.
void chart_cell(std::string& out, double x, double y, double w, const Tally& t,
                std::string_view kind, std::string_view own, std::string_view opponent) {
  // The kind becomes the class, and the data attributes name the pairing. A total passes an empty
  // string for the side it sums over, and the grand total does so for both.
  out += "<g class=\"" + std::string(kind);
  if (t.matches() > 0 && t.matches() < FEW_MATCHES) out += " few";
  out += "\" data-own=\"";
  append_escaped(out, own);
  out += "\" data-opponent=\"";
  append_escaped(out, opponent);
  out += "\">\n";
  // An empty tally has no rate, so the group is closed and left here, before rate_of and percent
  // would divide by zero matches.
  if (t.matches() == 0) {
    rect(out, x + 1, y + 1, w - 2, CELL_H - 2, "fill=\"#ffffff\" stroke=\"#dddddd\"");
    out += "</g>\n";
    return;
  }
  const double rate = rate_of(t);
  const bool few = t.matches() < FEW_MATCHES;
  rect(out, x + 1, y + 1, w - 2, CELL_H - 2,
       "fill=\"" + hex(rate_colour(rate)) + "\"" + (few ? " fill-opacity=\"0.3\"" : ""));
  // A faded cell gets grey text whatever its rate: at 0.3 opacity even the strongest fill is pale,
  // and the white that text_colour picks for strong rates would hardly show.
  const std::string colour =
      "fill=\"" + std::string(few ? "#6b6b6b" : text_colour(rate)) + "\" text-anchor=\"middle\"";
  text(out, x + w / 2, y + 17, colour + " class=\"wl\" font-size=\"13\"", counts(t));
  text(out, x + w / 2, y + 32, colour + " class=\"pc\" font-size=\"11\"", percent(t));
  out += "</g>\n";
}

void chart(std::string& out, const MatrixFigures& m) {
  // The totals stand GAP units away from the grid, to the right and below. The height adds a row
  // for the column totals and then LEGEND_H for the legend, so a change to any of these sizes
  // moves the rest with it.
  const double total_x = LABEL_W + ROSTER_SIZE * CELL_W + GAP;
  const double total_y = HEADER_H + ROSTER_SIZE * CELL_H + GAP;
  const double width = total_x + TOTAL_W;
  const double height = total_y + CELL_H + LEGEND_H;
  out += "<svg class=\"chart\" viewBox=\"0 0 " + number(width) + " " + number(height) +
         "\" role=\"img\" aria-label=\"";
  out += utf8<u8"相性表">;
  out += "\">\n";
  text(out, LABEL_W - 8, HEADER_H - 24, "text-anchor=\"end\" font-size=\"11\" fill=\"#555\"",
       utf8<u8"自キャラ＼相手">);
  for (std::size_t o = 0; o < ROSTER_SIZE; ++o) {
    text(out, LABEL_W + CELL_W * (o + 0.5), HEADER_H - 8,
         "text-anchor=\"middle\" font-size=\"12\" class=\"head\"", name_of(o));
  }
  text(out, total_x + TOTAL_W / 2, HEADER_H - 8,
       "text-anchor=\"middle\" font-size=\"12\" font-weight=\"bold\"", utf8<u8"合計">);
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    const double y = HEADER_H + CELL_H * own;
    text(out, LABEL_W - 8, y + CELL_H / 2 + 4,
         "text-anchor=\"end\" font-size=\"12\" class=\"head\"", name_of(own));
    for (std::size_t o = 0; o < ROSTER_SIZE; ++o) {
      chart_cell(out, LABEL_W + CELL_W * o, y, CELL_W, m.cells[own][o], "cell", name_of(own),
                 name_of(o));
    }
    chart_cell(out, total_x, y, TOTAL_W, m.own_totals[own], "total", name_of(own), "");
  }
  text(out, LABEL_W - 8, total_y + CELL_H / 2 + 4,
       "text-anchor=\"end\" font-size=\"12\" font-weight=\"bold\"", utf8<u8"合計">);
  for (std::size_t o = 0; o < ROSTER_SIZE; ++o) {
    chart_cell(out, LABEL_W + CELL_W * o, total_y, CELL_W, m.opponent_totals[o], "total", "",
               name_of(o));
  }
  chart_cell(out, total_x, total_y, TOTAL_W, m.total, "total", "", "");

  // The legend: the scale in steps of 10%, and what a faded cell means.
  const double legend_y = total_y + CELL_H + 14;
  constexpr double STEP_W = 26;
  // Eleven swatches, 0% to 100%, coloured by the same rate_colour as the cells, so the legend
  // follows any change of the scale. They end at 96 + 26 * 11 = 382, and the note starts 12 units
  // after that.
  for (int i = 0; i <= 10; ++i) {
    rect(out, LABEL_W + STEP_W * i, legend_y, STEP_W, 12,
         "fill=\"" + hex(rate_colour(i / 10.0)) + "\"");
  }
  for (int i = 0; i <= 10; i += 5) {
    text(out, LABEL_W + STEP_W * (i + 0.5), legend_y + 26,
         "text-anchor=\"middle\" font-size=\"10\"", std::to_string(i * 10) + "%");
  }
  std::string note(utf8<u8"勝率 (中央が50%)。薄い色: ">);
  note += std::to_string(FEW_MATCHES);
  note += utf8<u8"試合未満。空欄: 未対戦。">;
  text(out, LABEL_W + STEP_W * 11 + 12, legend_y + 10, "font-size=\"11\" fill=\"#333\"", note);
  out += "</svg>\n";
}

// The trend ------------------------------------------------------------------------------

constexpr double TREND_W = 900, TREND_H = 260;
constexpr double PLOT_LEFT = 52, PLOT_RIGHT = 886, PLOT_TOP = 22, PLOT_BOTTOM = 226;

// A round step for about six ticks over `range`.
std::int64_t tick_step(std::int64_t range) {
  // Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first that goes into the range at most six
  // times, by whole division. For 700 matches, 100 goes 7 times and is passed over, and 200 goes 3
  // times and is taken. The result is at least 1, which the tick loop in trend() needs to come to
  // an end.
  std::int64_t step = 1;
  for (;;) {
    for (std::int64_t factor : {1, 2, 5}) {
      if (range / (step * factor) <= 6) return step * factor;
    }
    step *= 10;
  }
}

// Turns match numbers and rates into plot positions. Match numbers count from 1 over all matches
// of the window, for the selected character's series and the runs as well, so everything drawn
// with one Axis lines up.
struct Axis {
  std::int64_t last_match;
  double x(std::int64_t match) const {
    // With a single match the division below would be by zero, so it is put in the middle, at 469.
    // Otherwise match 1 lies on the left edge and the last one on the right: of 101 matches,
    // number 51 is at 52 + 834 * 50 / 100 = 469.
    if (last_match <= 1) return (PLOT_LEFT + PLOT_RIGHT) / 2;
    return PLOT_LEFT + (PLOT_RIGHT - PLOT_LEFT) * static_cast<double>(match - 1) /
                           static_cast<double>(last_match - 1);
  }
  // SVG counts y downwards, so the rate is taken off the bottom: 0% lies at 226, 50% at 124 and
  // 100% at 22.
  static double y(double rate) { return PLOT_BOTTOM - (PLOT_BOTTOM - PLOT_TOP) * rate; }
};

void trend_line(std::string& out, const Trend& t, const Axis& axis, std::string_view colour,
                std::string_view series) {
  if (t.count == 0) return;
  out += "<polyline class=\"" + std::string(series) +
         "\" fill=\"none\" stroke-width=\"2\" stroke-linejoin=\"round\" stroke=\"";
  out += colour;
  out += "\" points=\"";
  for (std::size_t i = 0; i < t.count; ++i) {
    const TrendPoint& p = t.points[i];
    if (i > 0) out += ' ';
    // The division is done in double, since the counts are whole numbers and would otherwise give
    // 0 or 1. A point is taken to cover at least one match.
    out += number(axis.x(p.match)) + "," + number(Axis::y(static_cast<double>(p.wins) / p.matches));
  }
  out += "\"/>\n";
}

// The longest run as a band over the matches it spans, labelled with its length.
void run_mark(std::string& out, const RunSpan& run, const Axis& axis, bool won) {
  if (run.length == 0) return;
  // A run too short to see on a long log still gets a band a few units wide, centred on it.
  constexpr double NARROWEST = 3;
  // The ends are places among all matches, while the length counts the selection's own. For one
  // character the band can therefore cover matches of other characters, and its width does not
  // tell the length; the label does.
  double left = axis.x(run.first);
  double w = axis.x(run.last) - left;
  // Among 10001 matches a run from one match to the tenth after it is about 0.8 units wide. It is
  // widened to 3 and moved left by half of what was added, so its middle stays in place. A run of
  // one match has width 0 and is treated the same way.
  if (w < NARROWEST) {
    left -= (NARROWEST - w) / 2;
    w = NARROWEST;
  }
  const std::string_view colour = won ? WIN_HEX : LOSS_HEX;
  rect(out, left, PLOT_TOP, w, PLOT_BOTTOM - PLOT_TOP,
       "class=\"" + std::string(won ? "longest-win" : "longest-loss") + "\" fill=\"" +
           std::string(colour) + "\" fill-opacity=\"0.18\"");
  std::string label(won ? utf8<u8"最長連勝 "> : utf8<u8"最長連敗 ">);
  label += std::to_string(run.length);
  // A band that starts in the right half has its label on its left side, ending there, so that the
  // text does not run out of the drawing. Wins are labelled at the top and losses at the bottom,
  // which keeps the two labels apart when the bands are close.
  const bool right_half = left > (PLOT_LEFT + PLOT_RIGHT) / 2;
  text(out, right_half ? left - 4 : left + w + 4, won ? PLOT_TOP + 14 : PLOT_BOTTOM - 6,
       std::string(right_half ? "text-anchor=\"end\" " : "") + "font-size=\"11\" fill=\"" +
           std::string(colour) + "\"",
       label);
}

void trend(std::string& out, const PageFigures& f) {
  const bool one = f.selection != ALL_CHARACTERS;
  out += "<svg class=\"trend\" viewBox=\"0 0 " + number(TREND_W) + " " + number(TREND_H) +
         "\" role=\"img\" aria-label=\"";
  out += utf8<u8"勝率の推移">;
  out += "\">\n";
  const Axis axis{f.all.matches};
  for (int i = 0; i <= 4; ++i) {
    const double y = Axis::y(i / 4.0);
    // The text chosen for the 50% line closes the stroke attribute itself and opens
    // stroke-dasharray, whose closing quote is the one written after it. Both choices therefore
    // have to end inside an open attribute value.
    out += "<line x1=\"" + number(PLOT_LEFT) + "\" x2=\"" + number(PLOT_RIGHT) + "\" y1=\"" +
           number(y) + "\" y2=\"" + number(y) + "\" stroke=\"" +
           (i == 2 ? "#888888\" stroke-dasharray=\"4 3" : "#e4e4e4") + "\"/>\n";
    text(out, PLOT_LEFT - 6, y + 4, "text-anchor=\"end\" font-size=\"11\"",
         std::to_string(i * 25) + "%");
  }
  if (f.all.matches == 0) {
    text(out, (PLOT_LEFT + PLOT_RIGHT) / 2, (PLOT_TOP + PLOT_BOTTOM) / 2,
         "text-anchor=\"middle\" font-size=\"14\"", utf8<u8"試合がありません">);
  } else {
    const std::int64_t step = tick_step(f.all.matches);
    text(out, axis.x(1), PLOT_BOTTOM + 16, "text-anchor=\"middle\" font-size=\"11\"", "1");
    for (std::int64_t m = step; m <= f.all.matches; m += step) {
      // With a step of 1 the loop would write a second label over the "1" already placed at the
      // left edge.
      if (m == 1) continue;
      text(out, axis.x(m), PLOT_BOTTOM + 16, "text-anchor=\"middle\" font-size=\"11\"",
           std::to_string(m));
    }
    // SVG paints later elements over earlier ones: the bands come first, then the line of all
    // matches, then the selected character's, which stays visible where they cross.
    run_mark(out, f.runs.longest_win, axis, true);
    run_mark(out, f.runs.longest_loss, axis, false);
    trend_line(out, f.all, axis, one ? "#8a8a8a" : "#1a1a1a", "all");
    if (one) trend_line(out, f.own, axis, WIN_HEX, "own");
  }
  std::string caption(utf8<u8"試合番号 (対象内)。直近">);
  caption += std::to_string(TREND_WINDOW);
  caption += utf8<u8"試合の勝率。">;
  // The selection has to be a character of the roster here, as roster_index gives the place at
  // which its name is looked up.
  caption += one ? std::string(utf8<u8"灰: 全キャラ、青: ">) +
                       std::string(name_of(static_cast<std::size_t>(roster_index(f.selection))))
                 : std::string(utf8<u8"全キャラ">);
  text(out, PLOT_LEFT, TREND_H - 6, "font-size=\"11\" fill=\"#333\"", caption);
  out += "</svg>\n";
}

// The bars ---------------------------------------------------------------------------------

constexpr double BARS_W = 900, BAR_H = 22, BAR_LEFT = 96, BAR_SPAN = 620;

void bars(std::string& out, const TallyTable& against) {
  std::array<std::size_t, ROSTER_SIZE> order{};
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) order[i] = i;
  // The order starts as the roster's and the sort is stable, so opponents with equally many
  // matches, those never met among them, keep their roster order.
  std::stable_sort(order.begin(), order.end(), [&against](std::size_t a, std::size_t b) {
    return against[a].matches() > against[b].matches();
  });
  // Starts at 1 so that the scale below never divides by zero when no match was counted.
  std::int64_t most = 1;
  for (const Tally& t : against) most = std::max(most, t.matches());
  const double height = BAR_H * ROSTER_SIZE + 8;
  out += "<svg class=\"bars\" viewBox=\"0 0 " + number(BARS_W) + " " + number(height) +
         "\" role=\"img\" aria-label=\"";
  out += utf8<u8"相手ごとの勝敗">;
  out += "\">\n";
  for (std::size_t row = 0; row < ROSTER_SIZE; ++row) {
    const std::size_t o = order[row];
    const Tally& t = against[o];
    const double y = 4 + BAR_H * row;
    out += "<g class=\"bar\" data-opponent=\"";
    append_escaped(out, name_of(o));
    out += "\">\n";
    text(out, BAR_LEFT - 8, y + 15, "text-anchor=\"end\" font-size=\"12\"", name_of(o));
    // One scale for all rows, so bar lengths can be compared: the most met opponent fills
    // BAR_SPAN. With 200 matches at most, a unit of count is 3.1 wide, and 120 wins and 80 losses
    // take 372 and 248, together 620. The label then starts at 96 + 620 + 8 = 724 of the 900
    // units.
    const double scale = BAR_SPAN / static_cast<double>(most);
    const double win_w = scale * static_cast<double>(t.wins);
    const double loss_w = scale * static_cast<double>(t.losses);
    if (t.wins > 0)
      rect(out, BAR_LEFT, y + 3, win_w, BAR_H - 6, "fill=\"" + std::string(WIN_HEX) + "\"");
    if (t.losses > 0) {
      rect(out, BAR_LEFT + win_w, y + 3, loss_w, BAR_H - 6,
           "fill=\"" + std::string(LOSS_HEX) + "\"");
    }
    const std::string label =
        t.matches() > 0 ? counts(t) + "  " + percent(t) : std::string(utf8<u8"未遭遇">);
    text(out, BAR_LEFT + win_w + loss_w + 8, y + 15, "font-size=\"12\"", label);
    out += "</g>\n";
  }
  out += "</svg>\n";
}

// On screen the sections stand one below the other. In print .pair becomes a grid of two columns,
// putting the trend and the bars side by side, and sections are kept from breaking across pages.
constexpr std::string_view STYLE = R"(<style>
body { font-family: sans-serif;
  color: #1a1a1a; background: #ffffff; margin: 0 auto; padding: 16px 20px; max-width: 960px; }
h1 { font-size: 20px; margin: 0 0 4px; }
h2 { font-size: 15px; margin: 18px 0 6px; }
p { font-size: 13px; margin: 2px 0; }
svg { display: block; width: 100%; height: auto; font-family: inherit; }
.key-win { color: #2166ac; font-weight: bold; }
.key-loss { color: #b35806; font-weight: bold; }
@page { size: A4; margin: 10mm; }
@media print {
  body { padding: 0; max-width: none; }
  h1 { font-size: 15px; }
  h2 { font-size: 12px; margin: 8px 0 3px; }
  p { font-size: 10px; }
  .pair { display: grid; grid-template-columns: 1fr 1fr; gap: 6mm; }
  section { break-inside: avoid; }
}
</style>
)";

}  // namespace

namespace {

// One part of the log as the page counts it, on the part's own thread: its table, both trends
// and the selection's runs, at match numbers counted from its own first match. Made before the
// threads start, and aligned so that no two threads write to one cache line.
struct alignas(64) PagePart {
  MatchTable table;
  Trend all;
  Trend own;
  // At match numbers on the axis of `all`, also when one character is selected, so that the marks
  // fall on the right place in the chart.
  TrendRuns runs;
};

// Shared by all the reading threads, which only read it; each writes to the part its index names,
// so no lock is taken.
struct PageReading {
  CharacterCode selection = ALL_CHARACTERS;
  PagePart* parts = nullptr;
};

// Adds one batch to its part. Trends and runs depend on order, so the batches of a part have to
// arrive in log order.
void take_page_batch(void* context, std::size_t index, const LineBatch& batch) {
  const PageReading& reading = *static_cast<const PageReading*>(context);
  PagePart& part = reading.parts[index];
  const CharacterCode selection = reading.selection;
  tally_lines(part.table, batch.lines);
  // One loop for each case, so that the loop over every match tests no selection.
  if (selection == ALL_CHARACTERS) {
    for (const LineFields& f : batch.lines) {
      if (!is_match(f)) continue;
      const bool won = f.outcome == WIN_CODE;
      // The number passed is this match's own, counted from 1, and the count already includes the
      // match by the time add_to_runs reads it. The two calls cannot be swapped.
      add_to_trend(part.all, won, part.all.matches + 1);
      add_to_runs(part.runs, won, part.all.matches);
    }
    return;
  }
  for (const LineFields& f : batch.lines) {
    if (!is_match(f)) continue;
    const bool won = f.outcome == WIN_CODE;
    add_to_trend(part.all, won, part.all.matches + 1);
    // Tested after the match has joined the trend of all, so the axis moves on for other
    // characters too. If the selection's first match is the part's fifth, its own trend and run
    // start at 5, not at 1.
    if (f.own != selection) continue;
    add_to_trend(part.own, won, part.all.matches);
    add_to_runs(part.runs, won, part.all.matches);
  }
}

}  // namespace

// Counts each part on its own, then joins the parts in log order into one table, two trends and
// the runs, and derives the matrix and the selection's figures from the joined table. When it
// returns false, the matrix, the opponents' tallies and the total are still what the caller passed
// in, so nothing of the figures should be shown.
bool build_page_figures(const ScoreFile& file, CharacterCode selection, LogWindow window,
                        PageFigures& figures, std::int64_t part_bytes) {
  figures.selection = selection;
  figures.window = window;
  figures.all = {};
  figures.own = {};
  figures.runs = {};
  // Every part's state is made here: an allocation on a thread would open an arena for it.
  const auto parts = std::make_unique<PagePart[]>(MOST_PARTS);
  PageReading reading{selection, parts.get()};
  const std::optional<std::size_t> kept =
      read_in_parts(file, window, take_page_batch, &reading, part_bytes);
  // Tests whether there is a result, not its value: a count of zero parts goes on and gives empty
  // figures.
  if (!kept) return false;
  // The parts in log order: each one's match numbers lie behind the axis by the matches of
  // the parts before it.
  MatchTable table;
  std::array<const Trend*, MOST_PARTS> all{};
  std::array<const Trend*, MOST_PARTS> own{};
  std::array<std::int64_t, MOST_PARTS> offsets{};
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < *kept; ++i) {
    PagePart& part = parts[i];
    add_table(table, part.table);
    // The trends are finished before join_trends reads them through the pointers kept here, which
    // stay valid because the parts live to the end of the function.
    finish_trend(part.all);
    finish_trend(part.own);
    all[i] = &part.all;
    own[i] = &part.own;
    // Parts with 300, 200 and 100 matches get the offsets 0, 300 and 500, so match 7 of the third
    // is number 507. The offset grows by all matches of the part, not the selection's, since own
    // points and runs are numbered on that axis too, and it grows after join_runs has used it.
    offsets[i] = offset;
    join_runs(figures.runs, part.runs, offset);
    offset += part.all.matches;
  }
  join_trends(std::span(all.data(), *kept), std::span(offsets.data(), *kept), figures.all);
  join_trends(std::span(own.data(), *kept), std::span(offsets.data(), *kept), figures.own);
  matrix_from_table(table, window, figures.matrix);
  figures.against = against_each(table, selection);
  figures.total = {};
  // The total is summed from the opponents' tallies, so the headline and the bars cannot disagree.
  for (const Tally& t : figures.against) {
    figures.total.wins += t.wins;
    figures.total.losses += t.losses;
  }
  return true;
}

// Builds the whole page as one string, with style and drawings inside it. The log's name goes
// through append_escaped wherever it appears, while the literals carry markup and are added as
// they are.
std::string report_html(const PageFigures& f, std::string_view log_name) {
  const bool one = f.selection != ALL_CHARACTERS;
  const std::string who =
      one ? std::string(name_of(static_cast<std::size_t>(roster_index(f.selection))))
          : std::string(utf8<u8"全キャラ">);
  std::string out = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<title>";
  append_escaped(out, log_name);
  out += " — ";
  append_escaped(out, window_words(f.window));
  out += utf8<u8" の勝敗</title>\n">;
  out += STYLE;
  out += "</head>\n<body>\n<h1>";
  out += utf8<u8"勝敗: ">;
  append_escaped(out, log_name);
  out += "</h1>\n<p>";
  out += utf8<u8"対象: ">;
  append_escaped(out, window_words(f.window));
  // This counts all matches of the window, whoever played them; the wins and losses in the next
  // paragraph are the selection's alone, so the two can differ.
  out += " (" + std::to_string(f.all.matches) + std::string(utf8<u8"試合)　自キャラ: ">);
  append_escaped(out, who);
  if (!one) out += utf8<u8" (指定なし: 推移と相手別は全キャラで集計)">;
  out += "</p>\n<p>";
  // A percentage needs at least one match, so a selection without any gets words instead.
  if (f.total.matches() > 0) {
    out += counts(f.total) + "  " + percent(f.total);
  } else {
    out += utf8<u8"試合なし">;
  }
  out += utf8<u8"　<span class=\"key-win\">最長連勝 ">;
  out += std::to_string(f.runs.longest_win.length);
  out += utf8<u8"</span>　<span class=\"key-loss\">最長連敗 ">;
  out += std::to_string(f.runs.longest_loss.length);
  out += "</span></p>\n<section>\n<h2>";
  out += utf8<u8"相性表 (行: 自キャラ、列: 相手)">;
  out += "</h2>\n";
  chart(out, f.matrix);
  out += "</section>\n<div class=\"pair\">\n<section>\n<h2>";
  out += utf8<u8"勝率の推移: ">;
  append_escaped(out, who);
  out += "</h2>\n";
  trend(out, f);
  out += "</section>\n<section>\n<h2>";
  out += utf8<u8"相手ごとの勝敗: ">;
  append_escaped(out, who);
  out +=
      utf8<u8" (<span class=\"key-win\">勝</span>・<span class=\"key-loss\">負</span>、試合数順)">;
  out += "</h2>\n";
  bars(out, f.against);
  out += "</section>\n</div>\n</body>\n</html>\n";
  return out;
}
