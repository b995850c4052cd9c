// How many columns of a Windows console show: the window's, not the buffer's. The buffer is
// often far wider than what shows (a console keeps 120 columns or more behind a window of 80,
// and a window scrolled sideways starts past its first column). Written over any struct shaped
// as the console's screen-buffer info, so that the rule is tested where there is no console.
#pragma once

template <typename ScreenBufferInfo>
constexpr int window_columns(const ScreenBufferInfo& info) {
  return info.srWindow.Right - info.srWindow.Left + 1;
}
