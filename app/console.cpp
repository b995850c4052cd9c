#include "app/console.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "app/console_setup.h"
#include "log/shift_jis.h"

namespace {

// MATCHUP_ENCODING's choice, if it makes one.
std::optional<bool> forced_utf8() {
  if (const char* forced = std::getenv("MATCHUP_ENCODING")) {
    const std::string_view name = forced;
    if (name == "utf-8") return true;
    if (name == "shift_jis") return false;
  }
  return std::nullopt;
}

bool encoding_forced_to_utf8() { return forced_utf8().value_or(false); }

bool decide_utf8(ConsoleStream stream) {
  if (const std::optional<bool> forced = forced_utf8()) return *forced;
  return terminal_reads_utf8(stream);
}

bool error_is_utf8() {
  static const bool utf8 = decide_utf8(ConsoleStream::error);
  return utf8;
}

// Set once a write to standard output fell short: a full disk, a closed pipe. What follows it
// would leave a gap in the output, so nothing more is written, and the command says so at the
// end (flush_console).
bool output_failed = false;

void write(std::FILE* to, std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), to);
}

bool write_output(std::string_view bytes) {
  if (!output_failed && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    output_failed = true;
  }
  return !output_failed;
}

}  // namespace

bool console_is_utf8() {
  // Decided once: the answer cannot change while the program runs, and a locale lookup is not
  // free.
  static const bool utf8 = decide_utf8(ConsoleStream::output);
  return utf8;
}

bool print(std::string_view shift_jis) {
  if (console_is_utf8()) return write_output(utf8_from_shift_jis(shift_jis));
  return write_output(shift_jis);
}

void print_error(std::string_view shift_jis) {
  if (error_is_utf8()) {
    write(stderr, utf8_from_shift_jis(shift_jis));
  } else {
    write(stderr, shift_jis);
  }
}

bool print_bytes(std::string_view bytes) { return write_output(bytes); }

void print_error_bytes(std::string_view bytes) { write(stderr, bytes); }

bool flush_console() {
  if (!output_failed && std::fflush(stdout) != 0) output_failed = true;
  return !output_failed;
}

std::string text_for_files(std::string_view shift_jis) {
  return encoding_forced_to_utf8() ? utf8_from_shift_jis(shift_jis) : std::string(shift_jis);
}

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
