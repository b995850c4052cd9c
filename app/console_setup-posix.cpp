#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/console_setup.h"
#include "app/locale_charset.h"

namespace {

// The charset of character types for this run. The name decides where it says one, installed
// here or not ("ja_JP.UTF-8" on a machine that has only C.UTF-8, or macOS's bare "UTF-8"); only a
// name that says none ("ja_JP") is loaded to ask the system what it reads.
LocaleCharset locale_charset() {
  const LocaleCharset named = charset_of_locale_name(
      ctype_locale_name(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
  if (named != LocaleCharset::unnamed) return named;
  // The locale is put back at once: everything else works on bytes and must not depend on it.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  const LocaleCharset loaded =
      std::setlocale(LC_CTYPE, "") ? charset_named(nl_langinfo(CODESET)) : LocaleCharset::unnamed;
  std::setlocale(LC_CTYPE, previous.c_str());
  return loaded;
}

}  // namespace

void open_standard_streams() {
  // Started with a stream closed (`matchup >&-`), the log would be opened as descriptor 1 and
  // the menus written into it, or as 0 and read as the player's answers.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

void report_closed_pipes() { signal(SIGPIPE, SIG_IGN); }

bool stream_is_terminal(ConsoleStream stream) {
  return isatty(stream == ConsoleStream::output ? STDOUT_FILENO : STDERR_FILENO);
}

bool platform_reads_utf8() { return locale_charset() != LocaleCharset::shift_jis; }

// A POSIX terminal reads bytes, in the locale's charset.
bool console_takes_characters(ConsoleStream) { return false; }
bool write_characters(ConsoleStream, std::string_view) { return false; }

std::string shift_jis_from_utf8(std::string_view utf8) {
  std::string out;
  const iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    // Without the C library's converters only ASCII can be said for sure.
    for (char c : utf8) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  std::string in(utf8);
  char* from = in.data();
  std::size_t left = in.size();
  char buffer[256];
  while (left > 0) {
    char* to = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t done = iconv(converter, &from, &left, &to, &room);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A character code page 932 lacks: a '?' in its place, and on past its bytes.
    out += '?';
    do {
      ++from;
      --left;
    } while (left > 0 && (static_cast<unsigned char>(*from) & 0xc0) == 0x80);
  }
  iconv_close(converter);
  return out;
}

// A terminal window outlives the programs run in it.
void hold_console_before_exit() {}

bool input_is_terminal() { return isatty(STDIN_FILENO); }

bool output_shows_colour() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && !(term && std::string_view(term) == "dumb");
}

std::optional<int> output_columns() {
  winsize size{};
  if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return size.ws_col;
}
