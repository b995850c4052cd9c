#include "app/console.h"

#include <cstdlib>
#include <string>

#include "app/console_setup.h"
#include "base/shift_jis.h"
#include "log/line_encoding.h"

namespace {

ConsoleUse console_use = ConsoleUse::menus;

bool decide_utf8(ConsoleStream stream) {
  if (const char* forced = std::getenv("MATCHUP_ENCODING")) {
    const std::string_view name = forced;
    if (name == "utf-8") return true;
    if (name == "shift_jis") return false;
  }
  // Scripts and transcripts drive the menus through pipes and compare their bytes.
  if (console_use == ConsoleUse::menus && !stream_is_terminal(stream)) return false;
  return platform_reads_utf8();
}

// Decided once, at the first text: the answer cannot change while the program runs, and a
// locale lookup is not free.
bool output_is_utf8() {
  static const bool utf8 = decide_utf8(ConsoleStream::output);
  return utf8;
}

bool error_is_utf8() {
  static const bool utf8 = decide_utf8(ConsoleStream::error);
  return utf8;
}

std::FILE* file_of(ConsoleStream stream) {
  return stream == ConsoleStream::output ? stdout : stderr;
}

// Asked once a stream: where output goes cannot change while the program runs.
bool takes_characters(ConsoleStream stream) {
  static const bool output = console_takes_characters(ConsoleStream::output);
  static const bool error = console_takes_characters(ConsoleStream::error);
  return stream == ConsoleStream::output ? output : error;
}

// Set once a write to standard output fell short: a full disk, a closed pipe. What followed it
// would leave a gap in the output, so nothing more goes out, and the command says so at the end
// (flush_console). Standard error has nowhere to say it.
bool output_failed = false;

// True when `stream` is standard output and has failed; then nothing more is written to it.
bool failed(ConsoleStream stream) { return stream == ConsoleStream::output && output_failed; }

void note(ConsoleStream stream, bool written) {
  if (stream == ConsoleStream::output && !written) output_failed = true;
}

void write(ConsoleStream stream, std::string_view bytes) {
  if (failed(stream)) return;
  note(stream, std::fwrite(bytes.data(), 1, bytes.size(), file_of(stream)) == bytes.size());
}

// A console that takes characters is given them, after whatever waits in the C library's
// buffer for it.
void write_utf8(ConsoleStream stream, std::string_view utf8, bool stream_utf8) {
  if (takes_characters(stream)) {
    if (failed(stream)) return;
    note(stream, std::fflush(file_of(stream)) == 0 && write_characters(stream, utf8));
  } else if (stream_utf8) {
    // As it is, with no copy: the export sends all it writes through here, chunk by chunk,
    // from the threads that read the log.
    write(stream, utf8);
  } else {
    write(stream, shift_jis_from_utf8(utf8));
  }
}

// The program's own Shift_JIS goes out as it is wherever it may: no conversion can lose a
// byte of it.
void write_text(ConsoleStream stream, std::string_view shift_jis, bool stream_utf8) {
  if (stream_utf8 || takes_characters(stream)) {
    write_utf8(stream, utf8_from_shift_jis(shift_jis), stream_utf8);
  } else {
    write(stream, shift_jis);
  }
}

void write_text(ConsoleStream stream, const TextForms& text, bool stream_utf8) {
  if (stream_utf8 || takes_characters(stream)) {
    write_utf8(stream, text.utf8, stream_utf8);
  } else {
    write(stream, text.shift_jis);
  }
}

// Typed on a UTF-8 system (and every Windows argument, read as UTF-16) it is valid UTF-8;
// anything else was typed in Shift_JIS.
void write_typed(ConsoleStream stream, std::string_view typed, bool stream_utf8) {
  if (is_valid_utf8(typed)) {
    write_utf8(stream, typed, stream_utf8);
  } else {
    write_text(stream, typed, stream_utf8);
  }
}

}  // namespace

void decide_console_encoding(ConsoleUse use) { console_use = use; }

bool console_is_utf8() { return output_is_utf8(); }

bool print(std::string_view shift_jis) {
  write_text(ConsoleStream::output, shift_jis, output_is_utf8());
  return !output_failed;
}

void print_error(std::string_view shift_jis) {
  write_text(ConsoleStream::error, shift_jis, error_is_utf8());
}

bool print(const TextForms& text) {
  write_text(ConsoleStream::output, text, output_is_utf8());
  return !output_failed;
}

void print_error(const TextForms& text) { write_text(ConsoleStream::error, text, error_is_utf8()); }

// Already UTF-8 whatever the console reads: a file or a pipe gets it as it is.
bool print_bytes(std::string_view utf8) {
  write_utf8(ConsoleStream::output, utf8, true);
  return !output_failed;
}

bool print_typed(std::string_view typed) {
  write_typed(ConsoleStream::output, typed, output_is_utf8());
  return !output_failed;
}

void print_error_typed(std::string_view typed) {
  write_typed(ConsoleStream::error, typed, error_is_utf8());
}

bool flush_console() {
  if (!output_failed && std::fflush(stdout) != 0) output_failed = true;
  return !output_failed;
}

std::string text_for_files(std::string_view shift_jis) {
  return output_is_utf8() ? utf8_from_shift_jis(shift_jis) : std::string(shift_jis);
}

std::string typed_for_files(std::string_view utf8) {
  return output_is_utf8() ? std::string(utf8) : shift_jis_from_utf8(utf8);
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
