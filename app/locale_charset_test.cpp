#include "app/locale_charset.h"

#include <gtest/gtest.h>

namespace {

struct LocaleCase {
  const char* lc_all;  ///< nullptr: not set
  const char* lc_ctype;
  const char* lang;
  LocaleCharset charset;
};

// The environments people meet: macOS's bare charset beside a Linux LANG, spellings of each
// system, an empty variable that must not hide the next, and a variable that decides although
// a later one names another charset.
TEST(LocaleCharset, FromTheFirstVariableSet) {
  using enum LocaleCharset;
  const LocaleCase cases[] = {
      {nullptr, "UTF-8", "C.UTF-8", utf8},
      {nullptr, "UTF-8", nullptr, utf8},
      {nullptr, "utf8", nullptr, utf8},
      {nullptr, nullptr, "ja_JP.UTF-8", utf8},
      {nullptr, nullptr, "ja_JP.utf8", utf8},
      {nullptr, nullptr, "en_US.UTF-8@euro", utf8},
      {nullptr, nullptr, "ja_JP.SJIS", shift_jis},
      {nullptr, nullptr, "ja_JP.Shift_JIS", shift_jis},
      {nullptr, nullptr, "ja_JP.CP932", shift_jis},
      {nullptr, "SJIS", "C.UTF-8", shift_jis},
      {nullptr, nullptr, "ja_JP.eucJP", other},
      {nullptr, nullptr, "en_US.ISO-8859-1", other},
      {"", "", "C.UTF-8", utf8},
      {"C", "UTF-8", "C.UTF-8", unnamed},
      {"ja_JP.SJIS", "UTF-8", nullptr, shift_jis},
      {nullptr, "C", "C.UTF-8", unnamed},
      {nullptr, nullptr, "POSIX", unnamed},
      {nullptr, nullptr, "ja_JP", unnamed},
      {nullptr, nullptr, nullptr, unnamed},
      {"", "", "", unnamed},
  };
  for (const LocaleCase& c : cases) {
    const auto shown = [](const char* v) { return v ? '"' + std::string(v) + '"' : "unset"; };
    EXPECT_EQ(charset_of_locale_name(ctype_locale_name(c.lc_all, c.lc_ctype, c.lang)), c.charset)
        << "LC_ALL=" << shown(c.lc_all) << " LC_CTYPE=" << shown(c.lc_ctype)
        << " LANG=" << shown(c.lang);
  }
}

// What nl_langinfo(CODESET) gives for the locales that load.
TEST(LocaleCharset, FromTheSystemsName) {
  EXPECT_EQ(charset_named("UTF-8"), LocaleCharset::utf8);
  EXPECT_EQ(charset_named("SHIFT_JIS"), LocaleCharset::shift_jis);
  EXPECT_EQ(charset_named("EUC-JP"), LocaleCharset::other);
  EXPECT_EQ(charset_named("ANSI_X3.4-1968"), LocaleCharset::other);
}

}  // namespace
