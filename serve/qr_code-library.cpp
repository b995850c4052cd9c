#include <qrcodegen.hpp>

#include <stdexcept>

#include "serve/qr_code.h"

std::optional<QrModules> qr_modules(std::string_view text) {
  const std::string chars(text);
  // The library reports text too long for any code by throwing; an address is far from it.
  try {
    const qrcodegen::QrCode code =
        qrcodegen::QrCode::encodeText(chars.c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
    QrModules modules;
    modules.size = code.getSize();
    modules.dark.reserve(static_cast<std::size_t>(modules.size * modules.size));
    for (int y = 0; y < modules.size; ++y) {
      for (int x = 0; x < modules.size; ++x) modules.dark.push_back(code.getModule(x, y));
    }
    return modules;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

std::string_view qr_library_missing() { return {}; }
