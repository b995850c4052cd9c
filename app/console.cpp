#include "app/console.h"

#include <cstdlib>
#include <string>

#include "app/console_setup.h"
#include "log/shift_jis.h"

namespace {

bool decide_utf8(ConsoleStream stream) {
  if (const char* forced = std::getenv("MATCHUP_ENCODING")) {
    const std::string_view name = forced;
    if (name == "utf-8") return true;
    if (name == "shift_jis") return false;
  }
  return terminal_reads_utf8(stream);
}

bool error_is_utf8() {
  static const bool utf8 = decide_utf8(ConsoleStream::error);
  return utf8;
}

void write(std::FILE* to, std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), to);
}

}  // namespace

bool console_is_utf8() {
  // Decided once: the answer cannot change while the program runs, and a locale lookup is not
  // free.
  static const bool utf8 = decide_utf8(ConsoleStream::output);
  return utf8;
}

void print(std::string_view shift_jis) {
  if (console_is_utf8()) {
    write(stdout, utf8_from_shift_jis(shift_jis));
  } else {
    write(stdout, shift_jis);
  }
}

void print_error(std::string_view shift_jis) {
  if (error_is_utf8()) {
    write(stderr, utf8_from_shift_jis(shift_jis));
  } else {
    write(stderr, shift_jis);
  }
}

void print_bytes(std::string_view bytes) { write(stdout, bytes); }

void print_error_bytes(std::string_view bytes) { write(stderr, bytes); }

void flush_console() { std::fflush(stdout); }

int read_byte() {
  int c;
  do {
    c = std::getchar();
  } while (c == '\r');
  return c;
}

void discard_line() {
  int c;
  do {
    c = read_byte();
  } while (c != '\n' && c != END_OF_INPUT);
}

int read_choice() {
  flush_console();
  const int c = read_byte();
  if (c != '\n' && c != END_OF_INPUT) discard_line();
  return c;
}
