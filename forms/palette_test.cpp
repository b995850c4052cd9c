// The terminal's steps against the page's scale: the same side of blue and orange, stronger
// step by step, so that a matrix on the screen and the page say the same of a cell.
#include "forms/palette.h"

#include <gtest/gtest.h>

namespace {

// The colour a terminal shows for one of its 256: the 6 × 6 × 6 cube, then the greys.
Rgb terminal_rgb(int index) {
  constexpr int LEVELS[] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  const int cube = index - 16;
  return {LEVELS[cube / 36], LEVELS[cube / 6 % 6], LEVELS[cube % 6]};
}

int distance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

TEST(Palette, TerminalStepsFollowThePagesScale) {
  const Rgb middle = terminal_rgb(TERMINAL_MIDDLE.background);
  EXPECT_LT(distance(middle, MIDDLE_RGB), distance(middle, WIN_RGB));
  EXPECT_LT(distance(middle, MIDDLE_RGB), distance(middle, LOSS_RGB));
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    const auto& steps = won ? TERMINAL_WON : TERMINAL_LOST;
    const Rgb end = won ? WIN_RGB : LOSS_RGB;
    int before = distance(middle, MIDDLE_RGB);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Rgb c = terminal_rgb(steps[i].background);
      // Blue won, orange lost, as on the page.
      EXPECT_EQ(c.b > c.r, won) << i;
      // Each step nearer the page's end of the scale than the one before.
      const int away = distance(c, MIDDLE_RGB);
      EXPECT_GT(away, before) << i;
      before = away;
      EXPECT_LT(distance(c, end), distance(c, won ? LOSS_RGB : WIN_RGB)) << i;
    }
  }
}

TEST(Palette, PageColoursAreTheScalesPoints) {
  EXPECT_EQ(WIN_HEX, "#2166ac");
  EXPECT_EQ(LOSS_HEX, "#b35806");
  const Rgb even = rate_rgb(0.5);
  EXPECT_EQ(distance(even, MIDDLE_RGB), 0);
  EXPECT_EQ(distance(rate_rgb(1.0), WIN_RGB), 0);
  EXPECT_EQ(distance(rate_rgb(0.0), LOSS_RGB), 0);
}

// Halfway along each side the mix falls on halves, which round up: 174.5 is 175, not 174.
TEST(Palette, PageColoursMidScaleAreRounded) {
  const auto hex = [](double rate) {
    const auto digits = hex_of(rate_rgb(rate));
    return std::string(digits.data(), digits.size());
  };
  EXPECT_EQ(hex(0.75), "#8cafd2");  // 140, 174.5, 209.5
  EXPECT_EQ(hex(0.25), "#d5a87f");  // 213, 167.5, 126.5
}

}  // namespace
