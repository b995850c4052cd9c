// iconv's code page 932, the reference for the program's Shift_JIS in the unit tests.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// `text` converted by iconv from `from` to `to`; nullopt when any of it does not convert.
inline std::optional<std::string> iconv_convert(std::string_view text, const char* to,
                                                const char* from) {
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

inline std::optional<std::string> cp932_from_utf8(std::string_view utf8) {
  return iconv_convert(utf8, "CP932", "UTF-8");
}

inline std::optional<std::string> utf8_from_cp932(std::string_view cp932) {
  return iconv_convert(cp932, "UTF-8", "CP932");
}

/// A u8 literal's bytes as a plain string, for comparing with iconv's.
inline std::string as_chars(std::u8string_view utf8) { return {utf8.begin(), utf8.end()}; }
