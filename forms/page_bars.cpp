/*
 * Draws one horizontal bar per roster character as an SVG string, appended piece by piece to the
 * caller's buffer. Rows are first ordered by matches played, and the largest count sets one scale
 * for the whole chart, so bar lengths compare across rows. Each row then places its win part, loss
 * part, whisker and label from the same left edge and scale.
 */
#include "forms/page_bars.h"

#include <algorithm>
#include <array>

#include "forms/palette.h"
#include "forms/svg.h"
#include "forms/tally_text.h"
#include "stats/interval.h"
#include "words/report_words.h"

namespace {

constexpr double BARS_W = 900, BAR_H = 22, BAR_LEFT = 96, BAR_SPAN = 560;

}  // namespace

// Each bar is the matches against one opponent, wins then losses; the whisker spans where the
// border between them could lie, the interval of the rate times the matches.
void page_bars(std::string& out, const TallyTable& against) {
  std::array<std::size_t, ROSTER_SIZE> order{};
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) order[i] = i;
  // The sort moves indices, so the row's name and tally still come from the same place; being
  // stable, it keeps opponents with equal counts in roster order.
  std::stable_sort(order.begin(), order.end(), [&against](std::size_t a, std::size_t b) {
    return against[a].matches() > against[b].matches();
  });
  // Starting from 1 keeps the scale's division below from dividing by zero when the table is
  // empty.
  std::int64_t most = 1;
  for (const Tally& t : against) most = std::max(most, t.matches());
  const double height = BAR_H * ROSTER_SIZE + 8;
  out += "<svg class=\"bars\" viewBox=\"0 0 " + svg::number(BARS_W) + " " + svg::number(height) +
         "\" role=\"img\" aria-label=\"";
  out += PAGE_BARS;
  out += "\">\n";
  for (std::size_t row = 0; row < ROSTER_SIZE; ++row) {
    const std::size_t o = order[row];
    const Tally& t = against[o];
    const double y = 4 + BAR_H * row;
    out += "<g class=\"bar\" data-opponent=\"";
    svg::append_escaped(out, roster_name(o, Encoding::utf8));
    out += "\">\n";
    svg::text(out, BAR_LEFT - 8, y + 15, "text-anchor=\"end\" font-size=\"12\"",
              roster_name(o, Encoding::utf8));
    // With 20 as the largest count, one match is 28 units wide: a 12-3 row draws wins from 96 to
    // 432 and losses on to 516, and its label starts at 524.
    const double scale = BAR_SPAN / static_cast<double>(most);
    const double win_w = scale * static_cast<double>(t.wins);
    const double loss_w = scale * static_cast<double>(t.losses);
    if (t.wins > 0)
      svg::rect(out, BAR_LEFT, y + 3, win_w, BAR_H - 6, "fill=\"" + std::string(WIN_HEX) + "\"");
    if (t.losses > 0) {
      svg::rect(out, BAR_LEFT + win_w, y + 3, loss_w, BAR_H - 6,
                "fill=\"" + std::string(LOSS_HEX) + "\"");
    }
    // The interval's ends count in ten-thousandths of the matches, hence the division. For 15
    // matches at 28 units each, an end of 5000 lands at 96 + 210 = 306, the middle of the bar.
    if (t.matches() > 0) {
      const Interval i = wilson_interval(t.wins, t.losses);
      const double span = scale * static_cast<double>(t.matches()) / 10000;
      const double low = BAR_LEFT + span * static_cast<double>(i.low);
      const double high = BAR_LEFT + span * static_cast<double>(i.high);
      const double mid = y + BAR_H / 2;
      const std::string ink =
          "class=\"whisker\" stroke=\"" + std::string(INK_HEX) + "\" stroke-width=\"1.5\"";
      svg::line(out, low, mid, high, mid, ink);
      svg::line(out, low, mid - 5, low, mid + 5, ink);
      svg::line(out, high, mid - 5, high, mid + 5, ink);
    }
    // An unmet opponent has no bar, so its label starts 8 units from the left edge.
    const std::string label = t.matches() > 0 ? tally_counts(t) + "  " + tally_rate_and_interval(t)
                                              : std::string(TEXT_UNMET.utf8);
    svg::text(out, BAR_LEFT + win_w + loss_w + 8, y + 15, "font-size=\"12\"", label);
    out += "</g>\n";
  }
  out += "</svg>\n";
}
