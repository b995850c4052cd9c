#include <fcntl.h>
#include <langinfo.h>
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
  const LocaleCharset named = charset_of_locale_name(ctype_locale_name(
      std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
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

// A POSIX terminal shows whatever bytes it gets; the console converts them where it reads
// UTF-8, so nothing needs readying.
void prepare_console() {}
void restore_console() {}

bool terminal_reads_utf8(ConsoleStream stream) {
  if (!isatty(stream == ConsoleStream::output ? STDOUT_FILENO : STDERR_FILENO)) return false;
  return locale_charset() == LocaleCharset::utf8;
}

// A terminal window outlives the programs run in it.
void hold_console_before_exit() {}

bool input_is_terminal() { return isatty(STDIN_FILENO); }

bool output_shows_colour() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && !(term && std::string_view(term) == "dumb");
}
