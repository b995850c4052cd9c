#include <windows.h>

#include <cstdlib>

#include "base/wide.h"
#include "serve/kept_token.h"

// %APPDATA% in UTF-8, the form every path of the program takes; the ANSI form would lose a
// user name outside the code page.
std::string configuration_folder() {
  const wchar_t* wide = _wgetenv(L"APPDATA");
  if (!wide || wide[0] == L'\0') return {};
  return utf8_from_wide(wide);
}
