// Tests write what the program shows in UTF-8, as a player reads it; these convert it to the
// Shift_JIS (code page 932) the program prints and stores, with iconv as the reference.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// `text` converted by iconv from `from` to `to`; none when any of it does not convert.
std::optional<std::string> iconv_convert(std::string_view text, const char* to, const char* from);

inline std::optional<std::string> cp932_from_utf8(std::string_view utf8) {
  return iconv_convert(utf8, "CP932", "UTF-8");
}

inline std::optional<std::string> utf8_from_cp932(std::string_view cp932) {
  return iconv_convert(cp932, "UTF-8", "CP932");
}

/// A u8 literal's bytes as a plain string, for comparing with iconv's.
inline std::string as_chars(std::u8string_view utf8) { return {utf8.begin(), utf8.end()}; }

/// `utf8` in Shift_JIS (code page 932); throws when a character has no Shift_JIS form.
std::string sjis(std::string_view utf8);

/// Shift_JIS bytes shown readably in UTF-8, with CR, 0x1A, NUL and undecodable bytes spelled out.
std::string readable(std::string_view shift_jis);
