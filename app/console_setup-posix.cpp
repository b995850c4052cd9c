#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/console_setup.h"

namespace {

// "UTF-8", "utf8", "UTF8": spellings differ between systems and locale names.
bool names_utf8(std::string_view codeset) {
  std::string plain;
  for (char c : codeset) {
    if (c == '-') continue;
    plain += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return plain == "utf8";
}

// A locale named in the environment but not installed here ("ja_JP.UTF-8" on a machine that has
// only C.UTF-8) cannot be loaded, yet the terminal behind it still reads what the name says.
bool environment_names_utf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string_view name = value;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    name.remove_prefix(dot + 1);
    return names_utf8(name.substr(0, name.find('@')));
  }
  return false;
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

// A POSIX terminal shows whatever bytes it gets; the console converts them where it reads
// UTF-8, so nothing needs readying.
void prepare_console() {}
void restore_console() {}

bool terminal_reads_utf8(ConsoleStream stream) {
  if (!isatty(stream == ConsoleStream::output ? STDOUT_FILENO : STDERR_FILENO)) return false;
  // The locale is put back at once: everything else works on bytes and must not depend on it.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  const bool utf8 =
      std::setlocale(LC_CTYPE, "") ? names_utf8(nl_langinfo(CODESET)) : environment_names_utf8();
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

// A terminal window outlives the programs run in it.
void hold_console_before_exit() {}

bool input_is_terminal() { return isatty(STDIN_FILENO); }

bool output_shows_colour() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && !(term && std::string_view(term) == "dumb");
}
