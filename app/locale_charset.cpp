#include "app/locale_charset.h"

#include <string>

namespace {

// Spellings differ between systems and between a locale's name and its CODESET ("UTF-8",
// "utf8", "Shift_JIS", "SJIS"): letter case, '-' and '_' say nothing.
std::string plain_spelling(std::string_view charset) {
  std::string plain;
  for (char c : charset) {
    if (c == '-' || c == '_') continue;
    plain += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return plain;
}

}  // namespace

std::string_view ctype_locale_name(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value && *value) return value;
  }
  return {};
}

LocaleCharset charset_named(std::string_view charset) {
  const std::string plain = plain_spelling(charset);
  if (plain == "utf8") return LocaleCharset::utf8;
  if (plain == "sjis" || plain == "shiftjis" || plain == "cp932" || plain == "ms932" ||
      plain == "windows31j") {
    return LocaleCharset::shift_jis;
  }
  return LocaleCharset::other;
}

LocaleCharset charset_of_locale_name(std::string_view name) {
  name = name.substr(0, name.find('@'));
  const std::size_t dot = name.find('.');
  if (dot != std::string_view::npos) return charset_named(name.substr(dot + 1));
  // "ja_JP" or "C" names a language, not a charset; only a charset's own name stands alone.
  const LocaleCharset alone = charset_named(name);
  return alone == LocaleCharset::other ? LocaleCharset::unnamed : alone;
}
