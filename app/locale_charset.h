// The charset a POSIX locale environment names for text, decided from the names themselves so
// that a locale that is not installed here still says what its terminal reads.
//
// The variables are taken in the C library's order, LC_ALL, then LC_CTYPE, then LANG: the first
// that is set and not empty decides, the others are not looked at. A name is read as
// language_TERRITORY.charset@modifier; a name with no dot may be a charset by itself, which is
// what macOS sets (LC_CTYPE=UTF-8) and ssh passes on.
#pragma once

#include <string_view>

enum class LocaleCharset {
  unnamed,    ///< C, POSIX, nothing set, or a name with no charset part
  utf8,       ///< UTF-8 in any spelling
  shift_jis,  ///< Shift_JIS or its Windows form, code page 932
  other,      ///< a charset this program does not write (EUC-JP, ISO-8859-1, ...)
};

/// The locale name that decides character types: the first of `lc_all`, `lc_ctype` and `lang`
/// that is set (not null) and not empty; empty when none is.
std::string_view ctype_locale_name(const char* lc_all, const char* lc_ctype, const char* lang);

/// The charset `name` says, by its charset part or, for a name with no dot, by the whole name.
LocaleCharset charset_of_locale_name(std::string_view name);

/// The same for a charset alone, as nl_langinfo(CODESET) gives it.
LocaleCharset charset_named(std::string_view charset);
