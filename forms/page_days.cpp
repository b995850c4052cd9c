/*
 * Appends a chart of win rate over time to `out` as SVG text. `period_trend` groups the days into
 * periods and settles on days or weeks; `Axis` then turns a date into an x and a tally into a y,
 * so line, points, bars and date labels share one scale. SVG paints in document order, so the grid
 * comes first, then the line, then bars and points. The heading function calls `period_trend` on
 * the same input, which keeps its wording in step with the chart.
 */
#include "forms/page_days.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/local_time.h"

#include "forms/palette.h"
#include "forms/svg.h"
#include "forms/tally_text.h"
#include "words/report_words.h"

namespace {

// "2026-12-25", the day that many days after 1970-01-01.
std::string date_text(std::int64_t day) {
  const CivilDate date = civil_from_days(day);
  std::array<char, 24> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", date.year, date.month, date.day);
  return text.data();
}

constexpr double DAYS_W = 900, DAYS_H = 250;
// SVG's y grows downward, so PLOT_BOTTOM is the larger number and 0% lies there.
constexpr double PLOT_LEFT = 52, PLOT_RIGHT = 886, PLOT_TOP = 14, PLOT_BOTTOM = 150;
constexpr double BAND_TOP = 160, BAND_BOTTOM = 198;
constexpr int DATE_LABELS = 6;
constexpr double DATE_LABEL_W = 80;  ///< a date's width at font size 11, with room between

// The periods on the calendar, each a slot of the same width, empty ones too: a week away from
// the game shows as the gap it was.
struct Axis {
  std::int64_t first_day;
  std::int64_t step;  ///< 1 for days, 7 for weeks
  std::int64_t slots;
  // Needs at least one slot, which the `+ 1` in `page_days` provides.
  double slot_w() const { return (PLOT_RIGHT - PLOT_LEFT) / static_cast<double>(slots); }
  // Integer division puts the days of one week in one slot: 9 days after `first_day` with step 7
  // is slot 1. `day` must not precede `first_day`.
  std::int64_t slot(std::int64_t day) const { return (day - first_day) / step; }
  double x(std::int64_t day) const {
    // The half centres the mark in its slot: with 2 slots of 417, slot 0 is at 260.5 and slot 1 at
    // 677.5.
    return PLOT_LEFT + slot_w() * (static_cast<double>(slot(day)) + 0.5);
  }
  // The tally must hold a match, or the division yields no usable number. 3 wins of 4 give 150 -
  // 136 * 0.75 = 48.
  static double y(const Tally& t) {
    return PLOT_BOTTOM - (PLOT_BOTTOM - PLOT_TOP) * static_cast<double>(t.wins) /
                             static_cast<double>(t.matches());
  }
};

}  // namespace

void page_days(std::string& out, const std::vector<PeriodTally>& days) {
  const PeriodTrend trend = period_trend(days);
  // Returns before the axis is built, as there would be no dates to span.
  if (trend.periods.empty()) {
    out += "<p class=\"no-dates\">";
    out += PAGE_NO_DATES;
    out += "</p>\n";
    return;
  }
  const std::int64_t step = trend.weekly ? 7 : 1;
  // Both ends count: weeks starting 14 days apart make 14 / 7 + 1 = 3 slots.
  const Axis axis{trend.first_day, step, (trend.last_day - trend.first_day) / step + 1};
  out += "<svg class=\"days\" viewBox=\"0 0 " + svg::number(DAYS_W) + " " + svg::number(DAYS_H) +
         "\" role=\"img\" aria-label=\"";
  out += trend.weekly ? PAGE_WEEKS : PAGE_DAYS;
  out += "\">\n";
  // Grid lines at 0, 25, 50, 75 and 100%, from y 150 up to 14; the even line, i = 2 at y 82, is
  // dashed.
  for (int i = 0; i <= 4; ++i) {
    const double y = PLOT_BOTTOM - (PLOT_BOTTOM - PLOT_TOP) * i / 4.0;
    svg::line(out, PLOT_LEFT, y, PLOT_RIGHT, y,
              i == 2 ? "stroke=\"#888888\" stroke-dasharray=\"4 3\"" : "stroke=\"#e4e4e4\"");
    svg::text(out, PLOT_LEFT - 6, y + 4, "text-anchor=\"end\" font-size=\"11\"",
              std::to_string(i * 25) + "%");
  }
  // Starting from 1 keeps the division for the bar heights below from being by zero.
  std::int64_t most = 1;
  for (const PeriodTally& p : trend.periods) most = std::max(most, p.tally.matches());
  // The line first, under the points, joining each period played to the one played before.
  out +=
      "<polyline class=\"rate\" fill=\"none\" stroke-linejoin=\"round\" stroke-width=\"1.5\" "
      "stroke=\"";
  out += INK_HEX;
  out += "\" points=\"";
  for (std::size_t i = 0; i < trend.periods.size(); ++i) {
    if (i > 0) out += ' ';
    svg::append_number(out, axis.x(trend.periods[i].first_day));
    out += ',';
    svg::append_number(out, Axis::y(trend.periods[i].tally));
  }
  out += "\"/>\n";
  // Seven tenths of a slot leaves a gap between bars. The limits keep a bar visible on a long
  // span, where a slot is under 1.5 units, and stop two slots giving bars 292 wide.
  const double bar_w = std::clamp(axis.slot_w() * 0.7, 1.0, 24.0);
  for (const PeriodTally& p : trend.periods) {
    const std::string from = date_text(p.first_day);
    out += "<g class=\"period\" data-from=\"" + from + "\" data-wins=\"" +
           std::to_string(p.tally.wins) + "\" data-losses=\"" + std::to_string(p.tally.losses) +
           "\">\n";
    svg::tooltip(out,
                 from + ": " + tally_counts(p.tally) + "  " + tally_rate_and_interval(p.tally));
    const double x = axis.x(p.first_day);
    const double h = (BAND_BOTTOM - BAND_TOP) * static_cast<double>(p.tally.matches()) /
                     static_cast<double>(most);
    // Bars stand on BAND_BOTTOM and grow upward: 5 matches where `most` is 20 give a height of
    // 9.5, so the top is at 188.5.
    svg::rect(out, x - bar_w / 2, BAND_BOTTOM - h, bar_w, h, "fill=\"#b8b8b8\"");
    const Tally& t = p.tally;
    // Compared in integers, so an exact half, 3 of 6, takes the winning colour.
    const std::string_view colour = t.wins * 2 >= t.matches() ? WIN_HEX : LOSS_HEX;
    svg::circle(out, x, Axis::y(t), 3.5, "fill=\"" + std::string(colour) + "\"");
    out += "</g>\n";
  }
  // A few dates along the axis, the first and the last among them, none over another.
  const std::int64_t every =
      std::max<std::int64_t>(1, (axis.slots + DATE_LABELS - 1) / DATE_LABELS);
  for (std::int64_t s = 0; s < axis.slots; s += every) {
    const std::int64_t day = trend.first_day + s * step;
    // The last date is drawn after the loop, so a label that would touch it gives way. Slot 0 is
    // exempt, which keeps the first date.
    if (s > 0 && axis.x(trend.last_day) - axis.x(day) < DATE_LABEL_W) break;
    svg::text(out, axis.x(day), BAND_BOTTOM + 16, "text-anchor=\"middle\" font-size=\"11\"",
              date_text(day));
  }
  // With one slot the loop has already drawn this date.
  if (axis.slots > 1) {
    svg::text(out, axis.x(trend.last_day), BAND_BOTTOM + 16,
              "text-anchor=\"middle\" font-size=\"11\"", date_text(trend.last_day));
  }
  std::string caption(trend.weekly ? PAGE_WEEKS_KEY : PAGE_DAYS_KEY);
  caption += std::to_string(most);
  caption += PAGE_DAYS_KEY_END;
  if (trend.left_out > 0) {
    caption += PAGE_LEFT_OUT;
    caption += std::to_string(trend.left_out);
  }
  svg::text(out, PLOT_LEFT, DAYS_H - 8, "font-size=\"11\" fill=\"#333\"", caption);
  out += "</svg>\n";
}

std::string_view page_days_heading(const std::vector<PeriodTally>& days) {
  return period_trend(days).weekly ? PAGE_WEEKS : PAGE_DAYS;
}
