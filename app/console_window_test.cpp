// The width of a Windows console is its window's, whatever its buffer's.
#include "app/console_window.h"

#include <gtest/gtest.h>

namespace {

// The shape of the console's screen-buffer info, field for field.
struct Coord {
  short X, Y;
};
struct Rect {
  short Left, Top, Right, Bottom;
};
struct ScreenBufferInfo {
  Coord dwSize;
  Coord dwCursorPosition;
  unsigned short wAttributes;
  Rect srWindow;
  Coord dwMaximumWindowSize;
};

// Both window edges are columns that show, so the expected count is right - left + 1: for the
// scrolled window, 119 - 40 + 1 = 80.
struct WindowCase {
  const char* name;
  short buffer_width;
  short window_left;
  short window_right;
  int columns;
  // GoogleTest finds this through argument-dependent lookup and prints the case's name rather than
  // the struct's bytes.
  friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
};

class ConsoleWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(ConsoleWindow, IsAsWideAsItsWindow) {
  const WindowCase& c = GetParam();
  // The buffer's width goes into dwSize and dwMaximumWindowSize alike, so a rule that read either
  // would give 200 in the first two cases, where 80 is expected.
  const ScreenBufferInfo info{{c.buffer_width, 9000},
                              {0, 0},
                              7,
                              {c.window_left, 8950, c.window_right, 8999},
                              {c.buffer_width, 60}};
  EXPECT_EQ(window_columns(info), c.columns);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleWindow,
                         testing::Values(WindowCase{"BufferWiderThanTheWindow", 200, 0, 79, 80},
                                         WindowCase{"WindowScrolledSideways", 200, 40, 119, 80},
                                         WindowCase{"BufferAsWideAsTheWindow", 120, 0, 119, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
