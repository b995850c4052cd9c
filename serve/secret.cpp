/*
 * Spells random bytes as the text of a secret, and checks a shown secret against the real one.
 */
#include "serve/secret.h"

#include <array>

std::optional<std::string> make_secret() {
  constexpr std::string_view ALPHABET =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::array<unsigned char, SECRET_BYTES> bytes;
  static_assert(SECRET_BYTES % 3 == 0, "whole groups of four characters, no padding");
  if (!system_random(bytes.data(), bytes.size())) return std::nullopt;
  std::string secret;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    // Highest six bits first: bytes 255, 0, 0 give 63, 48, 0, 0, written "_wAA".
    for (int shift = 18; shift >= 0; shift -= 6) secret += ALPHABET[(group >> shift) & 63];
  }
  return secret;
}

bool same_secret(std::string_view shown, std::string_view secret) {
  if (shown.size() != secret.size()) return false;
  unsigned char differ = 0;
  // Gathers the differing bits of every character rather than stopping at the first; only unequal
  // lengths return early.
  for (std::size_t i = 0; i < secret.size(); ++i) differ |= shown[i] ^ secret[i];
  return differ == 0;
}
