#include "tests/shift_jis.h"

#include <iconv.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

std::string convert(std::string_view text, const char* to, const char* from, bool lenient) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string out;
  std::vector<char> buf(text.size() * 4 + 16);
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  while (in_left > 0) {
    char* o = buf.data();
    size_t o_left = buf.size();
    if (iconv(cd, &in, &in_left, &o, &o_left) == static_cast<size_t>(-1)) {
      out.append(buf.data(), static_cast<size_t>(o - buf.data()));
      if (!lenient) {
        iconv_close(cd);
        throw std::runtime_error("text does not convert: " + std::string(text));
      }
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(*in));
      out += hex;
      ++in;
      --in_left;
      continue;
    }
    out.append(buf.data(), static_cast<size_t>(o - buf.data()));
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string sjis(std::string_view utf8) { return convert(utf8, "CP932", "UTF-8", false); }

std::string readable(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    if (c == '\r')
      shown += "\\r";
    else if (c == '\x1a')
      shown += "\\x1a";
    else if (c == '\0')
      shown += "\\0";
    else
      shown += c;
  }
  return convert(shown, "UTF-8", "CP932", true);
}
