#include <string_view>
#include <vector>

#include "app/arguments.h"
#include "app/commands.h"
#include "app/console_setup.h"
#include "app/main_menu.h"

int main(int argc, char** argv) {
  open_standard_streams();
  prepare_console();
  int status;
  if (argc <= 1) {
    status = run_main_menu();
  } else {
    const std::vector<std::string> words = command_arguments(argc, argv);
    const std::vector<std::string_view> args(words.begin(), words.end());
    status = run_command_line(args);
  }
  restore_console();
  return status;
}
