#include "app/console.h"

void print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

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
