/*
 * Converts UTF-16 to UTF-8 in two calls, the first only measuring; with the length passed
 * explicitly, no terminating NUL is counted or written.
 */
#include <windows.h>

#include "base/wide.h"

std::string utf8_from_wide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), size, nullptr, nullptr) !=
      size) {
    return {};
  }
  return out;
}
