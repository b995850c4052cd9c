// The QR code of the phone's address, as the terminal prints it and as the app shows it: made by
// a QR library (Debian's libqrcodegencpp; for the Windows build, the same library's upstream
// source in third_party/qrcodegen/), never by hand. A build without the library has no code, and
// says the address in text instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The light margin every reader needs around a code, in modules.
inline constexpr int QR_QUIET_ZONE = 4;

/// A code's modules, row after row, true for dark; no margin.
struct QrModules {
  int size = 0;
  std::vector<bool> dark;
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < size && y < size && dark[static_cast<std::size_t>(y * size + x)];
  }
};

/// The code of `text`; none where the build has no QR library.
std::optional<QrModules> qr_modules(std::string_view text);

/// What to install for a code, where the build has none; empty where it has one.
std::string_view qr_library_missing();

/// The code as lines of UTF-8 for a terminal, two rows of modules to a line in half blocks
/// (U+2580, U+2584, U+2588), its margin included. A terminal draws its characters light on dark,
/// as most do: a light module is a block, a dark one a space.
std::string qr_half_blocks(const QrModules& code);

/// The code as an SVG image, dark on white, its margin included: one path, scaled by the page.
std::string qr_svg(const QrModules& code);
