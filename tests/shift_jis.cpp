#include "tests/shift_jis.h"

#include <iconv.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

std::optional<std::string> iconv_convert(std::string_view text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::vector<char> out(text.size() * 4 + 16);
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* put = out.data();
  std::size_t out_left = out.size();
  const bool whole = iconv(cd, &in, &in_left, &put, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!whole || in_left != 0) return std::nullopt;
  return std::string(out.data(), put);
}

std::string sjis(std::string_view utf8) {
  const std::optional<std::string> converted = cp932_from_utf8(utf8);
  if (!converted) throw std::runtime_error("text does not convert: " + std::string(utf8));
  return *converted;
}

std::string readable(std::string_view bytes) {
  // Character by character where iconv can, so that one odd byte does not hide the rest.
  std::string shown;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const std::size_t width =
        (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc) ? 2 : 1;
    const std::string_view one = bytes.substr(at, width);
    const std::optional<std::string> decoded = utf8_from_cp932(one);
    char hex[8];
    if (byte == '\r') {
      shown += "\\r";
    } else if (byte == 0x1a) {
      shown += "\\x1a";
    } else if (byte == 0) {
      shown += "\\0";
    } else if (decoded && one.size() == width) {
      shown += *decoded;
      at += width;
      continue;
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      shown += hex;
    }
    ++at;
  }
  return shown;
}
