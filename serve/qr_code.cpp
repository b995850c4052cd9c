#include "serve/qr_code.h"

// The shapes of the code, whichever library made its modules.

std::string qr_half_blocks(const QrModules& code) {
  constexpr std::string_view BOTH = "\u2588", TOP = "\u2580", BOTTOM = "\u2584", NEITHER = " ";
  std::string out;
  const int from = -QR_QUIET_ZONE, to = code.size + QR_QUIET_ZONE;
  for (int y = from; y < to; y += 2) {
    for (int x = from; x < to; ++x) {
      // Beyond the last row the margin goes on: light.
      const bool top_light = !code.at(x, y);
      const bool bottom_light = y + 1 < to ? !code.at(x, y + 1) : false;
      out += top_light ? (bottom_light ? BOTH : TOP) : (bottom_light ? BOTTOM : NEITHER);
    }
    out += '\n';
  }
  return out;
}

// Appended piece by piece: g++ 12 warns of overlapping copies in chains of std::string's +.
std::string qr_svg(const QrModules& code) {
  const std::string side = std::to_string(code.size + 2 * QR_QUIET_ZONE);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  out.append(side).append(" ").append(side);
  out +=
      "\" shape-rendering=\"crispEdges\"><rect width=\"100%\" height=\"100%\" "
      "fill=\"#fff\"/><path fill=\"#000\" d=\"";
  for (int y = 0; y < code.size; ++y) {
    for (int x = 0; x < code.size; ++x) {
      if (!code.at(x, y)) continue;
      out.append("M").append(std::to_string(x + QR_QUIET_ZONE)).append(",");
      out.append(std::to_string(y + QR_QUIET_ZONE)).append("h1v1h-1z");
    }
  }
  out += "\"/></svg>\n";
  return out;
}
