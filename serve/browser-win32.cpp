#include "serve/browser.h"

#include <shellapi.h>
#include <windows.h>

bool open_in_browser(const std::string& address) {
  // Greater than 32 on success, as the call has always answered.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}
