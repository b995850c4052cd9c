#include <windows.h>

#include "app/console_setup.h"

namespace {

constexpr UINT SHIFT_JIS = 932;
UINT previous_code_page = 0;

BOOL WINAPI on_console_event(DWORD) {
  // Closing the window or Ctrl+C ends the process; the console keeps its code page for
  // whatever runs in it next, so put the player's own back first.
  restore_console();
  return FALSE;
}

}  // namespace

// The C runtime keeps descriptors 0 to 2 for the standard streams whether or not they have a
// handle, so a file opened later never takes their place.
void open_standard_streams() {}

void prepare_console() {
  // Only a real console needs telling how to show the bytes; a file or a pipe gets them as they
  // are.
  DWORD mode;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
  const UINT current = GetConsoleOutputCP();
  if (current == SHIFT_JIS || !SetConsoleOutputCP(SHIFT_JIS)) return;
  previous_code_page = current;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void restore_console() {
  if (previous_code_page == 0) return;
  SetConsoleOutputCP(previous_code_page);
  previous_code_page = 0;
}
