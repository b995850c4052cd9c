#include <windows.h>

#include <string>

#include "app/console.h"
#include "app/console_setup.h"
#include "app/console_window.h"
#include "words/texts.h"

namespace {

constexpr UINT SHIFT_JIS = 932;

HANDLE handle_of(ConsoleStream stream) {
  return GetStdHandle(stream == ConsoleStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

std::wstring wide_from_utf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

}  // namespace

// The C runtime keeps descriptors 0 to 2 for the standard streams whether or not they have a
// handle, so a file opened later never takes their place.
void open_standard_streams() {}

// Windows has no signal for a closed pipe: the write fails, and is reported.
void report_closed_pipes() {}

bool stream_is_terminal(ConsoleStream stream) {
  DWORD mode;
  return GetConsoleMode(handle_of(stream), &mode);
}

// A file or a pipe from a console that the player set to UTF-8 (chcp 65001) is read back in
// that console, or by tools that read what it reads; everywhere else Shift_JIS, what the log
// holds and what Japanese Windows reads.
bool platform_reads_utf8() { return GetConsoleOutputCP() == CP_UTF8; }

bool console_takes_characters(ConsoleStream stream) { return stream_is_terminal(stream); }

// In UTF-16 a console shows the Japanese whatever its code page: conhost under an English
// Windows, Windows Terminal, Wine's console in a UTF-8 terminal.
bool write_characters(ConsoleStream stream, std::string_view utf8) {
  const std::wstring wide = wide_from_utf8(utf8);
  const HANDLE console = handle_of(stream);
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(wide.size() - done);
    if (!WriteConsoleW(console, wide.data() + done, size, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

std::string shift_jis_from_utf8(std::string_view utf8) {
  const std::wstring wide = wide_from_utf8(utf8);
  if (wide.empty()) return {};
  const int wide_size = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(SHIFT_JIS, 0, wide.data(), wide_size, nullptr, 0, "?", nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(SHIFT_JIS, 0, wide.data(), wide_size, out.data(), size, "?", nullptr);
  return out;
}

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
  // A console shows escape sequences only once told to; one that cannot be told (before
  // Windows 10) shows them as text. One may also take the mode and still show them as text,
  // counting their characters as columns, as Wine's console does: the cursor tells, since a
  // sequence obeyed moves it nowhere. The reset it writes to find out changes nothing shown;
  // where it stood as text, it is wiped.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (!GetConsoleMode(out, &mode)) return false;
  if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
      !SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return false;
  }
  CONSOLE_SCREEN_BUFFER_INFO before;
  CONSOLE_SCREEN_BUFFER_INFO after;
  static constexpr wchar_t RESET[] = L"\x1b[0m";
  constexpr DWORD RESET_SIZE = sizeof RESET / sizeof RESET[0] - 1;
  DWORD written = 0;
  if (!GetConsoleScreenBufferInfo(out, &before) ||
      !WriteConsoleW(out, RESET, RESET_SIZE, &written, nullptr) ||
      !GetConsoleScreenBufferInfo(out, &after)) {
    SetConsoleMode(out, mode);
    return false;
  }
  if (after.dwCursorPosition.X == before.dwCursorPosition.X &&
      after.dwCursorPosition.Y == before.dwCursorPosition.Y) {
    return true;
  }
  DWORD wiped = 0;
  FillConsoleOutputCharacterW(out, L' ', written, before.dwCursorPosition, &wiped);
  SetConsoleCursorPosition(out, before.dwCursorPosition);
  SetConsoleMode(out, mode);
  return false;
}

std::optional<int> output_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return std::nullopt;
  return window_columns(info);
}
