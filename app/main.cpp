#include <string_view>
#include <vector>

#include "app/arguments.h"
#include "app/commands.h"
#include "app/console_setup.h"

int main(int argc, char** argv) {
  open_standard_streams();
  // No arguments at all is the menus on the default log, which the command line decides.
  const std::vector<std::string> words = command_arguments(argc, argv);
  const std::vector<std::string_view> args(words.begin(), words.end());
  return run_command_line(args);
}
