#include "serve/browser.h"

// <windows.h> first: the headers below build on its types.
#include <windows.h>

#include <shellapi.h>

bool open_in_browser(const std::string& address) {
  // Greater than 32 on success, as the call has always answered.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}
