/*
 * Gives no code for any text, only a package name.
 */
#include "serve/qr_code.h"

std::optional<QrModules> qr_modules(std::string_view) { return std::nullopt; }

std::string_view qr_library_missing() { return "libqrcodegencpp-dev"; }
