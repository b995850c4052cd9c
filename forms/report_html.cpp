// How the page is put together: a short style sheet, a summary of what to act on, then three
// SVG drawings, each from a function of its own (chart, trend, bars). Every drawing is laid out
// on a fixed grid in SVG units and scales with the page through its viewBox, so the screen and
// an A4 sheet show the same picture at different sizes. Figures shown as text are the same
// strings the command line prints (format_percentage, the interval's bounds), and every label
// is real text, so the page can be searched. A log of any length draws at most a thousand
// points a series, so the page's size is bounded.
#include "forms/report_html.h"

#include <algorithm>
#include <charconv>

#include "forms/interval_text.h"
#include "forms/palette.h"
#include "forms/percentage.h"
#include "words/report_words.h"
#include "forms/window_words.h"

namespace {

std::string hex(Rgb c) {
  const std::array<char, 7> text = hex_of(c);
  return std::string(text.begin(), text.end());
}

double rate_of(const Tally& t) {
  return static_cast<double>(t.wins) / static_cast<double>(t.matches());
}

// A coordinate with one decimal: tenths rounded half away from zero, written as an integer
// with the point put in. printf's "%.1f", and to_chars with a precision, take each number
// through a general decimal conversion, which on the page of a long log cost more than
// everything else the drawing does.
void append_number(std::string& out, double value) {
  const auto tenths = static_cast<long long>(value * 10 + (value < 0 ? -0.5 : 0.5));
  const unsigned long long magnitude = tenths < 0 ? 0ull - static_cast<unsigned long long>(tenths)
                                                  : static_cast<unsigned long long>(tenths);
  char digits[24];
  char* at = digits;
  if (tenths < 0) *at++ = '-';
  at = std::to_chars(at, digits + sizeof digits - 2, magnitude / 10).ptr;
  *at++ = '.';
  *at++ = static_cast<char>('0' + magnitude % 10);
  out.append(digits, at);
}

std::string number(double value) {
  std::string out;
  append_number(out, value);
  return out;
}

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

std::string counts(const Tally& t) {
  return std::to_string(t.wins) + "-" + std::to_string(t.losses);
}

std::string percent(const Tally& t) { return format_percentage(t.wins, t.losses) + "%"; }

// "62.50% (30.57–86.32%)": the rate and its interval.
std::string rate_and_interval(const Tally& t) {
  const Interval i = wilson_interval(t.wins, t.losses);
  return percent(t) + " (" + format_low(i) + "–" + format_high(i) + "%)";
}

// A text element; `attributes` go inside the tag as they are.
void text(std::string& out, double x, double y, std::string_view attributes,
          std::string_view body) {
  out += "<text x=\"";
  append_number(out, x);
  out += "\" y=\"";
  append_number(out, y);
  out += "\" ";
  out += attributes;
  out += '>';
  append_escaped(out, body);
  out += "</text>\n";
}

void rect(std::string& out, double x, double y, double w, double h, std::string_view attributes) {
  out += "<rect x=\"";
  append_number(out, x);
  out += "\" y=\"";
  append_number(out, y);
  out += "\" width=\"";
  append_number(out, w);
  out += "\" height=\"";
  append_number(out, h);
  out += "\" ";
  out += attributes;
  out += "/>\n";
}

void line(std::string& out, double x1, double y1, double x2, double y2,
          std::string_view attributes) {
  out += "<line x1=\"";
  append_number(out, x1);
  out += "\" y1=\"";
  append_number(out, y1);
  out += "\" x2=\"";
  append_number(out, x2);
  out += "\" y2=\"";
  append_number(out, y2);
  out += "\" ";
  out += attributes;
  out += "/>\n";
}

// A tooltip for the element it is the first child of.
void tooltip(std::string& out, std::string_view body) {
  out += "<title>";
  append_escaped(out, body);
  out += "</title>\n";
}

// The matchup chart ----------------------------------------------------------------------

constexpr double LABEL_W = 96, CELL_W = 66, CELL_H = 40, HEADER_H = 40, GAP = 8, TOTAL_W = 74;
constexpr double LEGEND_H = 46;

// One cell: coloured by its rate, faded when the matches are few, blank when never met; its
// tooltip names the pairing, the figures and the interval.
void chart_cell(std::string& out, double x, double y, double w, const Tally& t,
                std::string_view kind, std::string_view own, std::string_view opponent) {
  out += "<g class=\"" + std::string(kind);
  if (t.matches() > 0 && t.matches() < FEW_MATCHES) out += " few";
  out += "\" data-own=\"";
  append_escaped(out, own);
  out += "\" data-opponent=\"";
  append_escaped(out, opponent);
  out += "\">\n";
  if (t.matches() == 0) {
    rect(out, x + 1, y + 1, w - 2, CELL_H - 2,
         "fill=\"" + std::string(PAPER_HEX) + "\" stroke=\"#dddddd\"");
    out += "</g>\n";
    return;
  }
  const Interval i = wilson_interval(t.wins, t.losses);
  tooltip(out, std::string(own.empty() ? TEXT_ALL.utf8 : own) + std::string(utf8<u8" 対 ">) +
                   std::string(opponent.empty() ? TEXT_ALL.utf8 : opponent) + ": " +
                   counts(t) + " " + percent(t) + std::string(utf8<u8"、">) + std::string(TEXT_INTERVAL.utf8) + " " +
                   format_low(i) + "–" + format_high(i) + "%");
  const double rate = rate_of(t);
  const bool few = t.matches() < FEW_MATCHES;
  rect(out, x + 1, y + 1, w - 2, CELL_H - 2,
       "fill=\"" + hex(rate_rgb(rate)) + "\"" + (few ? " fill-opacity=\"0.3\"" : ""));
  const std::string colour = "fill=\"" + std::string(few ? FADED_INK_HEX : rate_text_hex(rate)) +
                             "\" text-anchor=\"middle\"";
  text(out, x + w / 2, y + 17, colour + " class=\"wl\" font-size=\"13\"", counts(t));
  text(out, x + w / 2, y + 32, colour + " class=\"pc\" font-size=\"11\"", percent(t));
  out += "</g>\n";
}

void chart(std::string& out, const MatrixFigures& m, CharacterCode selection) {
  const double total_x = LABEL_W + ROSTER_SIZE * CELL_W + GAP;
  const double total_y = HEADER_H + ROSTER_SIZE * CELL_H + GAP;
  const double width = total_x + TOTAL_W;
  const double height = total_y + CELL_H + LEGEND_H;
  const std::size_t own_place =
      selection == ALL_CHARACTERS ? ROSTER_SIZE : static_cast<std::size_t>(roster_index(selection));
  // The selected character's head, row and column stand out: its row is what the player
  // plays, its column the same matchup seen from the other side.
  auto head = [own_place](std::size_t place) {
    return std::string(place == own_place ? "font-weight=\"bold\" class=\"head own\""
                                          : "class=\"head\"");
  };
  out += "<svg class=\"chart\" viewBox=\"0 0 " + number(width) + " " + number(height) +
         "\" role=\"img\" aria-label=\"";
  out += utf8<u8"相性表">;
  out += "\">\n";
  text(out, LABEL_W - 8, HEADER_H - 24, "text-anchor=\"end\" font-size=\"11\" fill=\"#555\"",
       utf8<u8"自キャラ＼相手">);
  for (std::size_t o = 0; o < ROSTER_SIZE; ++o) {
    text(out, LABEL_W + CELL_W * (o + 0.5), HEADER_H - 8,
         "text-anchor=\"middle\" font-size=\"12\" " + head(o), roster_name(o, Encoding::utf8));
  }
  text(out, total_x + TOTAL_W / 2, HEADER_H - 8,
       "text-anchor=\"middle\" font-size=\"12\" font-weight=\"bold\"", TEXT_TOTAL.utf8);
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    const double y = HEADER_H + CELL_H * own;
    text(out, LABEL_W - 8, y + CELL_H / 2 + 4, "text-anchor=\"end\" font-size=\"12\" " + head(own),
         roster_name(own, Encoding::utf8));
    for (std::size_t o = 0; o < ROSTER_SIZE; ++o) {
      chart_cell(out, LABEL_W + CELL_W * o, y, CELL_W, m.cells[own][o], "cell",
                 roster_name(own, Encoding::utf8), roster_name(o, Encoding::utf8));
    }
    chart_cell(out, total_x, y, TOTAL_W, m.own_totals[own], "total",
               roster_name(own, Encoding::utf8), "");
  }
  text(out, LABEL_W - 8, total_y + CELL_H / 2 + 4,
       "text-anchor=\"end\" font-size=\"12\" font-weight=\"bold\"", TEXT_TOTAL.utf8);
  for (std::size_t o = 0; o < ROSTER_SIZE; ++o) {
    chart_cell(out, LABEL_W + CELL_W * o, total_y, CELL_W, m.opponent_totals[o], "total", "",
               roster_name(o, Encoding::utf8));
  }
  chart_cell(out, total_x, total_y, TOTAL_W, m.total, "total", "", "");
  if (own_place < ROSTER_SIZE) {
    const std::string outline =
        "fill=\"none\" stroke=\"" + std::string(INK_HEX) + "\" stroke-width=\"2.5\"";
    rect(out, LABEL_W, HEADER_H + CELL_H * own_place, ROSTER_SIZE * CELL_W, CELL_H,
         "class=\"own-row\" " + outline);
    rect(out, LABEL_W + CELL_W * own_place, HEADER_H, CELL_W, ROSTER_SIZE * CELL_H,
         "class=\"own-column\" " + outline + " stroke-dasharray=\"5 3\"");
  }

  // The legend: the scale in steps of 10%, and what a faded cell means.
  const double legend_y = total_y + CELL_H + 14;
  constexpr double STEP_W = 26;
  for (int i = 0; i <= 10; ++i) {
    rect(out, LABEL_W + STEP_W * i, legend_y, STEP_W, 12,
         "fill=\"" + hex(rate_rgb(i / 10.0)) + "\"");
  }
  for (int i = 0; i <= 10; i += 5) {
    text(out, LABEL_W + STEP_W * (i + 0.5), legend_y + 26,
         "text-anchor=\"middle\" font-size=\"10\"", std::to_string(i * 10) + "%");
  }
  std::string note(utf8<u8"勝率 (中央が50%)。薄い色: ">);
  note += std::to_string(FEW_MATCHES);
  note += utf8<u8"試合未満。空欄: 未対戦。">;
  if (own_place < ROSTER_SIZE) note += utf8<u8"太枠: 自キャラの行と列。">;
  text(out, LABEL_W + STEP_W * 11 + 12, legend_y + 10, "font-size=\"11\" fill=\"#333\"", note);
  out += "</svg>\n";
}

// The trend ------------------------------------------------------------------------------

constexpr double TREND_W = 900, TREND_H = 260;
constexpr double PLOT_LEFT = 52, PLOT_RIGHT = 886, PLOT_TOP = 22, PLOT_BOTTOM = 226;

// A round step for about six ticks over `range`.
std::int64_t tick_step(std::int64_t range) {
  std::int64_t step = 1;
  for (;;) {
    for (std::int64_t factor : {1, 2, 5}) {
      if (range / (step * factor) <= 6) return step * factor;
    }
    step *= 10;
  }
}

struct Axis {
  std::int64_t last_match;
  double x(std::int64_t match) const {
    if (last_match <= 1) return (PLOT_LEFT + PLOT_RIGHT) / 2;
    return PLOT_LEFT + (PLOT_RIGHT - PLOT_LEFT) * static_cast<double>(match - 1) /
                           static_cast<double>(last_match - 1);
  }
  static double y(double rate) { return PLOT_BOTTOM - (PLOT_BOTTOM - PLOT_TOP) * rate; }
};

void polyline(std::string& out, std::span<const TrendPoint> points, const Axis& axis,
              std::string_view attributes) {
  if (points.empty()) return;
  out += "<polyline fill=\"none\" stroke-linejoin=\"round\" ";
  out += attributes;
  out += " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TrendPoint& p = points[i];
    if (i > 0) out += ' ';
    append_number(out, axis.x(p.match));
    out += ',';
    append_number(out, Axis::y(static_cast<double>(p.wins) / p.matches));
  }
  out += "\"/>\n";
}

// A series in two strokes: dashed while it is the running rate of the matches so far, before
// the window has filled, and solid once it is the rate of the latest TREND_WINDOW matches. The
// first few matches are left out: a rate of one match is 0% or 100%, a spike that says
// nothing; a series too short to reach them is drawn whole.
void trend_line(std::string& out, const Trend& t, const Axis& axis, std::string_view colour,
                std::string_view series) {
  if (t.count == 0) return;
  const std::span<const TrendPoint> points(t.points.data(), t.count);
  const int first_shown = t.matches >= FEW_MATCHES ? static_cast<int>(FEW_MATCHES) : 1;
  const auto from = std::find_if(points.begin(), points.end(),
                                 [&](const TrendPoint& p) { return p.matches >= first_shown; });
  const auto full = std::find_if(from, points.end(),
                                 [](const TrendPoint& p) { return p.matches >= TREND_WINDOW; });
  const std::string stroke = "stroke=\"" + std::string(colour) + "\"";
  out += "<g class=\"" + std::string(series) + "\">\n";
  // The dashed stroke runs on to the first point of the solid one, so that the two join.
  const auto running_end = full == points.end() ? full : full + 1;
  polyline(out, {from, running_end}, axis,
           "class=\"running\" stroke-width=\"1.5\" stroke-dasharray=\"5 4\" " + stroke);
  polyline(out, {full, points.end()}, axis, "class=\"moving\" stroke-width=\"2\" " + stroke);
  out += "</g>\n";
}

// The longest run as a band over the matches it spans, labelled with its length, and a strip
// of full colour along the plot's top: on a long log a run is a sliver of the axis, and the
// band alone would vanish on a small screen or a printed sheet.
void run_mark(std::string& out, const RunSpan& run, const Axis& axis, bool won) {
  if (run.length == 0) return;
  constexpr double NARROWEST = 6;
  double left = axis.x(run.first);
  double w = axis.x(run.last) - left;
  if (w < NARROWEST) {
    left -= (NARROWEST - w) / 2;
    w = NARROWEST;
  }
  const std::string_view colour = won ? WIN_HEX : LOSS_HEX;
  const std::string kind = won ? "longest-win" : "longest-loss";
  rect(out, left, PLOT_TOP, w, PLOT_BOTTOM - PLOT_TOP,
       "class=\"" + kind + "\" fill=\"" + std::string(colour) + "\" fill-opacity=\"0.2\"");
  rect(out, left, won ? PLOT_TOP - 5 : PLOT_BOTTOM, w, 5,
       "class=\"" + kind + "-edge\" fill=\"" + std::string(colour) + "\"");
  std::string label(won ? TEXT_LONGEST_WIN.utf8 : TEXT_LONGEST_LOSS.utf8);
  label += ' ';
  label += std::to_string(run.length);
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
    line(out, PLOT_LEFT, y, PLOT_RIGHT, y,
         i == 2 ? "stroke=\"#888888\" stroke-dasharray=\"4 3\"" : "stroke=\"#e4e4e4\"");
    text(out, PLOT_LEFT - 6, y + 4, "text-anchor=\"end\" font-size=\"11\"",
         std::to_string(i * 25) + "%");
  }
  const std::int64_t step = tick_step(f.all.matches);
  text(out, axis.x(1), PLOT_BOTTOM + 16, "text-anchor=\"middle\" font-size=\"11\"", "1");
  for (std::int64_t m = step; m <= f.all.matches; m += step) {
    if (m == 1) continue;
    text(out, axis.x(m), PLOT_BOTTOM + 16, "text-anchor=\"middle\" font-size=\"11\"",
         std::to_string(m));
  }
  run_mark(out, f.runs.longest_win, axis, true);
  run_mark(out, f.runs.longest_loss, axis, false);
  trend_line(out, f.all, axis, one ? "#8a8a8a" : INK_HEX, "all");
  if (one) trend_line(out, f.own, axis, WIN_HEX, "own");
  std::string caption(utf8<u8"試合番号 (対象内)。直近">);
  caption += std::to_string(TREND_WINDOW);
  caption += utf8<u8"試合の勝率、それまでは点線で通算の勝率。">;
  caption += one ? std::string(utf8<u8"灰: 全キャラ、青: ">) +
                       std::string(roster_name(static_cast<std::size_t>(roster_index(f.selection)),
                                               Encoding::utf8))
                 : std::string(TEXT_ALL.utf8);
  text(out, PLOT_LEFT, TREND_H - 6, "font-size=\"11\" fill=\"#333\"", caption);
  out += "</svg>\n";
}

// The bars ---------------------------------------------------------------------------------

constexpr double BARS_W = 900, BAR_H = 22, BAR_LEFT = 96, BAR_SPAN = 560;

// Each bar is the matches against one opponent, wins then losses; the whisker spans where the
// border between them could lie, the interval of the rate times the matches.
void bars(std::string& out, const TallyTable& against) {
  std::array<std::size_t, ROSTER_SIZE> order{};
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&against](std::size_t a, std::size_t b) {
    return against[a].matches() > against[b].matches();
  });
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
    append_escaped(out, roster_name(o, Encoding::utf8));
    out += "\">\n";
    text(out, BAR_LEFT - 8, y + 15, "text-anchor=\"end\" font-size=\"12\"",
         roster_name(o, Encoding::utf8));
    const double scale = BAR_SPAN / static_cast<double>(most);
    const double win_w = scale * static_cast<double>(t.wins);
    const double loss_w = scale * static_cast<double>(t.losses);
    if (t.wins > 0)
      rect(out, BAR_LEFT, y + 3, win_w, BAR_H - 6, "fill=\"" + std::string(WIN_HEX) + "\"");
    if (t.losses > 0) {
      rect(out, BAR_LEFT + win_w, y + 3, loss_w, BAR_H - 6,
           "fill=\"" + std::string(LOSS_HEX) + "\"");
    }
    if (t.matches() > 0) {
      const Interval i = wilson_interval(t.wins, t.losses);
      const double span = scale * static_cast<double>(t.matches()) / 10000;
      const double low = BAR_LEFT + span * static_cast<double>(i.low);
      const double high = BAR_LEFT + span * static_cast<double>(i.high);
      const double mid = y + BAR_H / 2;
      const std::string ink =
          "class=\"whisker\" stroke=\"" + std::string(INK_HEX) + "\" stroke-width=\"1.5\"";
      line(out, low, mid, high, mid, ink);
      line(out, low, mid - 5, low, mid + 5, ink);
      line(out, high, mid - 5, high, mid + 5, ink);
    }
    const std::string label =
        t.matches() > 0 ? counts(t) + "  " + rate_and_interval(t) : std::string(TEXT_UNMET.utf8);
    text(out, BAR_LEFT + win_w + loss_w + 8, y + 15, "font-size=\"12\"", label);
    out += "</g>\n";
  }
  out += "</svg>\n";
}

// The summary ------------------------------------------------------------------------------

// "得意: 咲夜 62.50% (30.57–86.32%)、…": each named with its rate and interval, which decided
// its place.
void standing(std::string& out, std::string_view kind, std::string_view head,
              const TallyTable& against, const std::vector<std::size_t>& places) {
  out += "<span class=\"" + std::string(kind) + "\">";
  out += head;
  out += ": ";
  if (places.empty()) out += TEXT_NONE.utf8;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i > 0) out += utf8<u8"、">;
    out += roster_name(places[i], Encoding::utf8);
    out += ' ';
    out += rate_and_interval(against[places[i]]);
  }
  out += "</span>";
}

void summary(std::string& out, const PageFigures& f) {
  const Standings s = rank_opponents(f.against, f.least_matches);
  out += "<p class=\"standings\">";
  standing(out, "best", TEXT_BEST.utf8, f.against, s.best);
  out += utf8<u8"　">;
  standing(out, "worst", TEXT_WORST.utf8, f.against, s.worst);
  out += utf8<u8"　(">;
  out += std::to_string(std::max<std::int64_t>(f.least_matches, 1));
  out += utf8<u8"試合以上、95%区間で: 勝ち越しを下限の高い順に得意、負け越しを上限の低い順に苦手)</p>\n">;
  const RecentForm form = page_form(f);
  out += utf8<u8"<p>最近の試合 (左が古い): <span class=\"form\">">;
  out += form.matches > 0 ? form_text(form, TEXT_WIN_MARK.utf8, TEXT_LOSS_MARK.utf8) : "-";
  out += "</span></p>\n";
}

// The style sheet, in the palette's colours.
std::string style() {
  std::string out;
  out += R"(<style>
body { font-family: sans-serif;
  color: )";
  out += INK_HEX;
  out += R"(; background: )";
  out += PAPER_HEX;
  out += R"(; margin: 0 auto; padding: 16px 20px; max-width: 960px; }
h1 { font-size: 20px; margin: 0 0 4px; }
h2 { font-size: 15px; margin: 18px 0 6px; }
p { font-size: 13px; margin: 2px 0; }
svg { display: block; width: 100%; height: auto; font-family: inherit; }
.key-win, .best { color: )";
  out += WIN_HEX;
  out += R"(; font-weight: bold; }
.key-loss, .worst { color: )";
  out += LOSS_HEX;
  out += R"(; font-weight: bold; }
.form { letter-spacing: 2px; }
.empty { font-size: 15px; margin: 24px 0; line-height: 1.6; }
@page { size: A4; margin: 10mm; }
@media print {
  body { padding: 0; max-width: none; }
  h1 { font-size: 15px; }
  h2 { font-size: 12px; margin: 6px 0 2px; }
  p { font-size: 10px; }
  section { break-inside: avoid; }
}
</style>
)";
  return out;
}

}  // namespace

std::string report_html(const PageFigures& f, std::string_view log_name) {
  const bool one = f.selection != ALL_CHARACTERS;
  const std::string who =
      one ? std::string(
                roster_name(static_cast<std::size_t>(roster_index(f.selection)), Encoding::utf8))
          : std::string(TEXT_ALL.utf8);
  std::string out;
  // Room for the page of a long log at once, rather than copied over as it grows.
  out.reserve(std::size_t{1} << 17);
  out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<title>";
  append_escaped(out, who);
  out += utf8<u8"の勝敗・">;
  append_escaped(out, window_words(f.window, true));
  out += " — ";
  append_escaped(out, log_name);
  out += "</title>\n";
  out += style();
  out += "</head>\n<body>\n<h1>";
  out += utf8<u8"勝敗: ">;
  append_escaped(out, log_name);
  out += "</h1>\n<p>";
  out += utf8<u8"対象: <span class=\"counted\">">;
  append_escaped(out, counted_words(f.window, f.total.matches(), true));
  out += utf8<u8"</span>　自キャラ: ">;
  append_escaped(out, who);
  if (!one) out += utf8<u8" (指定なし: 推移と相手別は全キャラで集計)">;
  out += "</p>\n";
  if (f.all.matches == 0) {
    out += utf8<
        u8"<p class=\"empty\">まだ試合がありません。試合のあとに "
        u8"<code>matchup record 自キャラ 相手 win</code> (負けは <code>loss</code>、"
        u8"例: <code>matchup record a b win</code>) と打つか、"
        u8"<code>matchup</code> のメニューの「1:勝敗カウント」で記録すると、"
        u8"ここに相性表と勝率の推移が出ます。</p>\n</body>\n</html>\n">;
    return out;
  }
  out += "<p>";
  if (f.total.matches() > 0) {
    out += counts(f.total) + "  " + rate_and_interval(f.total);
  } else {
    out += utf8<u8"試合なし">;
  }
  out += utf8<u8"　<span class=\"key-win\">">;
  out += TEXT_LONGEST_WIN.utf8;
  out += ' ';
  out += std::to_string(f.runs.longest_win.length);
  out += utf8<u8"</span>　<span class=\"key-loss\">">;
  out += TEXT_LONGEST_LOSS.utf8;
  out += ' ';
  out += std::to_string(f.runs.longest_loss.length);
  out += "</span></p>\n";
  summary(out, f);
  out += "<section>\n<h2>";
  out += utf8<u8"相性表 (行: 自キャラ、列: 相手)">;
  out += "</h2>\n";
  chart(out, f.matrix, f.selection);
  out += "</section>\n<section>\n<h2>";
  out += utf8<u8"勝率の推移: ">;
  append_escaped(out, who);
  out += "</h2>\n";
  trend(out, f);
  out += "</section>\n<section>\n<h2>";
  out += utf8<u8"相手ごとの勝敗: ">;
  append_escaped(out, who);
  out += utf8<
      u8" (<span class=\"key-win\">勝</span>・<span class=\"key-loss\">負</span>、"
      u8"試合数順、ひげは勝率の95%区間)">;
  out += "</h2>\n";
  bars(out, f.against);
  out += "</section>\n</body>\n</html>\n";
  return out;
}
