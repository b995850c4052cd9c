#include <windows.h>

#include <cstdlib>

#include "serve/kept_token.h"

// %APPDATA% in UTF-8, the form every path of the program takes; the ANSI form would lose a
// user name outside the code page.
std::string configuration_folder() {
  const wchar_t* wide = _wgetenv(L"APPDATA");
  if (!wide || wide[0] == L'\0') return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
  return out;
}
