#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "app/arguments.h"

#include <cstdlib>

#include "base/wide.h"

std::vector<std::string> command_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Without the UTF-16 words, the ANSI ones still serve every argument in ASCII.
  if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i) words.push_back(utf8_from_wide(wide[i]));
  LocalFree(wide);
  return words;
}

std::string environment_value(const char* name) {
  std::wstring wide_name;
  for (const char* c = name; *c; ++c) wide_name += static_cast<wchar_t>(*c);
  const wchar_t* value = _wgetenv(wide_name.c_str());
  return value ? utf8_from_wide(value) : "";
}
