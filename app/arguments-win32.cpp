#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "app/arguments.h"

#include <cstdlib>

namespace {

std::string utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::vector<std::string> command_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Without the UTF-16 words, the ANSI ones still serve every argument in ASCII.
  if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i) words.push_back(utf8(wide[i]));
  LocalFree(wide);
  return words;
}

std::string environment_value(const char* name) {
  std::wstring wide_name;
  for (const char* c = name; *c; ++c) wide_name += static_cast<wchar_t>(*c);
  const wchar_t* value = _wgetenv(wide_name.c_str());
  return value ? utf8(value) : "";
}
