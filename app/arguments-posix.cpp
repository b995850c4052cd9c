#include "app/arguments.h"

// The bytes as the shell passed them: the parser knows a name in UTF-8 and in Shift_JIS.
std::vector<std::string> command_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
