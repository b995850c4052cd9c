// The colours of the figures, for the page and the terminal's matrix alike: blue for the
// matchups won, orange for those lost, pale at 50%, and a cell resting on few matches faded.
// Blue against orange stays apart for every common kind of colour blindness, as red and green
// // do not. The page mixes any rate's colour from the scale's three points; on a terminal the
// matrix takes three steps each side of a pale middle, from the 256 colours it shows, in the
// same blue and orange.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

/// Cells with fewer matches than this are faded, on the page and on the terminal: their rate
/// says little yet.
inline constexpr std::int64_t FEW_MATCHES = 5;

// The page ---------------------------------------------------------------------------------

struct Rgb {
  int r, g, b;
};

inline constexpr Rgb LOSS_RGB = {179, 88, 6};
inline constexpr Rgb MIDDLE_RGB = {247, 247, 247};
inline constexpr Rgb WIN_RGB = {33, 102, 172};
inline constexpr Rgb INK_RGB = {26, 26, 26};           ///< text and lines
inline constexpr Rgb PAPER_RGB = {255, 255, 255};      ///< the background, and text on strong cells
inline constexpr Rgb FADED_INK_RGB = {107, 107, 107};  ///< the figures of a faded cell

/// "#rrggbb", as HTML and SVG write a colour.
constexpr std::array<char, 7> hex_of(Rgb c) {
  constexpr char DIGITS[] = "0123456789abcdef";
  return {'#',
          DIGITS[c.r >> 4],
          DIGITS[c.r & 15],
          DIGITS[c.g >> 4],
          DIGITS[c.g & 15],
          DIGITS[c.b >> 4],
          DIGITS[c.b & 15]};
}

namespace palette_detail {
inline constexpr auto LOSS = hex_of(LOSS_RGB);
inline constexpr auto WIN = hex_of(WIN_RGB);
inline constexpr auto INK = hex_of(INK_RGB);
inline constexpr auto PAPER = hex_of(PAPER_RGB);
inline constexpr auto FADED_INK = hex_of(FADED_INK_RGB);
}  // namespace palette_detail

inline constexpr std::string_view LOSS_HEX{palette_detail::LOSS.data(), 7};
inline constexpr std::string_view WIN_HEX{palette_detail::WIN.data(), 7};
inline constexpr std::string_view INK_HEX{palette_detail::INK.data(), 7};
inline constexpr std::string_view PAPER_HEX{palette_detail::PAPER.data(), 7};
inline constexpr std::string_view FADED_INK_HEX{palette_detail::FADED_INK.data(), 7};

/// The page's colour of a rate from 0 to 1: the middle mixed toward the end of its side, as
/// far as the rate is from even.
constexpr Rgb rate_rgb(double rate) {
  const double t = std::clamp(rate * 2 - 1, -1.0, 1.0);
  const Rgb end = t < 0 ? LOSS_RGB : WIN_RGB;
  const double s = t < 0 ? -t : t;
  auto mix = [s](int from, int to) { return static_cast<int>(from + (to - from) * s + 0.5); };
  return {mix(MIDDLE_RGB.r, end.r), mix(MIDDLE_RGB.g, end.g), mix(MIDDLE_RGB.b, end.b)};
}

/// The text on a cell of that rate: ink on pale cells, paper on strong ones.
constexpr std::string_view rate_text_hex(double rate) {
  return rate > 0.79 || rate < 0.21 ? PAPER_HEX : INK_HEX;
}

// The terminal --------------------------------------------------------------------------------

/// A cell's colours, as numbers of the 256 colours nearly every terminal shows, the Windows
/// console among them.
struct TerminalColours {
  int background;
  int text;
};

inline constexpr int TERMINAL_INK = 16;     ///< black
inline constexpr int TERMINAL_PAPER = 231;  ///< white
inline constexpr TerminalColours TERMINAL_MIDDLE = {255, TERMINAL_INK};
/// The steps of each side, palest first.
inline constexpr std::array<TerminalColours, 3> TERMINAL_WON = {
    {{153, TERMINAL_INK}, {74, TERMINAL_INK}, {25, TERMINAL_PAPER}}};
inline constexpr std::array<TerminalColours, 3> TERMINAL_LOST = {
    {{223, TERMINAL_INK}, {215, TERMINAL_INK}, {166, TERMINAL_PAPER}}};
inline constexpr int TERMINAL_FADED_INK = 242;
/// A cell with fewer matches than this is shown no stronger than the second step.
inline constexpr std::int64_t SOME_MATCHES = 20;
