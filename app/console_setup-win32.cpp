#include <windows.h>

#include "app/console.h"
#include "app/console_setup.h"
#include "app/texts.h"

namespace {

constexpr UINT SHIFT_JIS = 932;
constexpr UINT UTF_8 = 65001;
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

// Windows has no signal for a closed pipe: the write fails, and is reported.
void report_closed_pipes() {}

void prepare_console() {
  // Only a real console needs telling how to show the bytes; a file or a pipe gets them as they
  // are.
  DWORD mode;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
  // Shift_JIS unless MATCHUP_ENCODING=utf-8 asks for UTF-8 output, which the console must then
  // be told to show.
  const UINT wanted = console_is_utf8() ? UTF_8 : SHIFT_JIS;
  const UINT current = GetConsoleOutputCP();
  if (current == wanted || !SetConsoleOutputCP(wanted)) return;
  previous_code_page = current;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void restore_console() {
  if (previous_code_page == 0) return;
  SetConsoleOutputCP(previous_code_page);
  previous_code_page = 0;
}

// The console is switched to Shift_JIS for the run (prepare_console), so it reads the bytes as
// they are.
bool terminal_reads_utf8(ConsoleStream) { return false; }

void hold_console_before_exit() {
  // A console started from a command prompt lists the prompt too; only one started for this
  // program alone closes when it ends.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return;
  print(PRESS_ENTER);
  flush_console();
  discard_line();
}

bool input_is_terminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
}

bool output_shows_colour() {
  // A console shows escape sequences only once told to; one that cannot be told shows them as
  // text.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (!GetConsoleMode(out, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
         SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}
