#include "log/text_mode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

std::string to_file_text(std::string_view text) {
  std::string stored;
  stored.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), LF)));
  for (char c : text) {
    if (c == LF) stored += CR;
    stored += c;
  }
  return stored;
}

std::size_t readable_length(std::string_view raw) {
  const void* stop = std::memchr(raw.data(), END_OF_DATA, raw.size());
  return stop ? static_cast<std::size_t>(static_cast<const char*>(stop) - raw.data()) : raw.size();
}

std::size_t drop_carriage_returns(std::span<char> bytes) {
  char* out = static_cast<char*>(std::memchr(bytes.data(), CR, bytes.size()));
  if (!out) return bytes.size();
  for (const char* in = out; in != bytes.data() + bytes.size(); ++in) {
    if (*in != CR) *out++ = *in;
  }
  return static_cast<std::size_t>(out - bytes.data());
}

std::size_t count_line_ends(std::string_view bytes) {
  // Byte-wide counters over runs of at most 255 bytes let the compiler compare 16 or 32 bytes at
  // once; this loop decides how fast every recording is on a long log.
  std::size_t total = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    const std::size_t run = std::min<std::size_t>(left, 255);
    std::uint8_t found = 0;
    for (std::size_t i = 0; i < run; ++i) found = static_cast<std::uint8_t>(found + (p[i] == LF));
    total += found;
    p += run;
    left -= run;
  }
  return total;
}
