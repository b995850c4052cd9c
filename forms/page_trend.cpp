#include "forms/page_trend.h"

#include <algorithm>

#include "forms/palette.h"
#include "forms/svg.h"
#include "words/report_words.h"

namespace {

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
    svg::append_number(out, axis.x(p.match));
    out += ',';
    svg::append_number(out, Axis::y(static_cast<double>(p.wins) / p.matches));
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
  svg::rect(out, left, PLOT_TOP, w, PLOT_BOTTOM - PLOT_TOP,
            "class=\"" + kind + "\" fill=\"" + std::string(colour) + "\" fill-opacity=\"0.2\"");
  svg::rect(out, left, won ? PLOT_TOP - 5 : PLOT_BOTTOM, w, 5,
            "class=\"" + kind + "-edge\" fill=\"" + std::string(colour) + "\"");
  std::string label(won ? TEXT_LONGEST_WIN.utf8 : TEXT_LONGEST_LOSS.utf8);
  label += ' ';
  label += std::to_string(run.length);
  const bool right_half = left > (PLOT_LEFT + PLOT_RIGHT) / 2;
  svg::text(out, right_half ? left - 4 : left + w + 4, won ? PLOT_TOP + 14 : PLOT_BOTTOM - 6,
            std::string(right_half ? "text-anchor=\"end\" " : "") + "font-size=\"11\" fill=\"" +
                std::string(colour) + "\"",
            label);
}

}  // namespace

void page_trend(std::string& out, const PageFigures& f) {
  const bool one = f.selection != Own::all;
  out += "<svg class=\"trend\" viewBox=\"0 0 " + svg::number(TREND_W) + " " + svg::number(TREND_H) +
         "\" role=\"img\" aria-label=\"";
  out += PAGE_TREND;
  out += "\">\n";
  const Axis axis{f.all.matches};
  for (int i = 0; i <= 4; ++i) {
    const double y = Axis::y(i / 4.0);
    svg::line(out, PLOT_LEFT, y, PLOT_RIGHT, y,
              i == 2 ? "stroke=\"#888888\" stroke-dasharray=\"4 3\"" : "stroke=\"#e4e4e4\"");
    svg::text(out, PLOT_LEFT - 6, y + 4, "text-anchor=\"end\" font-size=\"11\"",
              std::to_string(i * 25) + "%");
  }
  const std::int64_t step = tick_step(f.all.matches);
  svg::text(out, axis.x(1), PLOT_BOTTOM + 16, "text-anchor=\"middle\" font-size=\"11\"", "1");
  for (std::int64_t m = step; m <= f.all.matches; m += step) {
    if (m == 1) continue;
    svg::text(out, axis.x(m), PLOT_BOTTOM + 16, "text-anchor=\"middle\" font-size=\"11\"",
              std::to_string(m));
  }
  run_mark(out, f.runs.longest_win, axis, true);
  run_mark(out, f.runs.longest_loss, axis, false);
  trend_line(out, f.all, axis, one ? "#8a8a8a" : INK_HEX, "all");
  if (one) trend_line(out, f.own, axis, WIN_HEX, "own");
  std::string caption(PAGE_TREND_AXIS);
  caption += std::to_string(TREND_WINDOW);
  caption += PAGE_TREND_LINES;
  caption += one ? std::string(PAGE_TREND_COLOURS) +
                       std::string(roster_name(static_cast<std::size_t>(roster_index(f.selection)),
                                               Encoding::utf8))
                 : std::string(TEXT_ALL.utf8);
  svg::text(out, PLOT_LEFT, TREND_H - 6, "font-size=\"11\" fill=\"#333\"", caption);
  out += "</svg>\n";
}
