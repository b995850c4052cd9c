#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "app/console_setup.h"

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

// A POSIX terminal shows whatever bytes it gets; a UTF-8 one is given Shift_JIS through luit by
// the start script, so nothing needs changing here.
void prepare_console() {}
void restore_console() {}
