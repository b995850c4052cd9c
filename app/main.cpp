#include "app/console_setup.h"
#include "app/main_menu.h"

int main() {
  open_standard_streams();
  prepare_console();
  const int status = run_main_menu();
  restore_console();
  return status;
}
