#include "app/arguments.h"

#include <cstdlib>

// The bytes as the shell passed them: the parser knows a name in UTF-8 and in Shift_JIS.
std::vector<std::string> command_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
