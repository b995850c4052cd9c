// Holds the lock every copy of matchup takes on the log, as another copy recording would, until
// its standard input ends: for the tests that press while the lock is held. hold_lock LOG prints
// "held" once it holds the lock.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "log/file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: hold_lock LOG\n", stderr);
    return 2;
  }
  const int fd = open(argv[1], O_RDWR | O_CLOEXEC);
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = LOCK_OFFSET;
  range.l_len = LOCK_LENGTH;
  if (fd < 0 || fcntl(fd, F_OFD_SETLKW, &range) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  if (std::puts("held") < 0 || std::fflush(stdout) != 0) return 1;
  char byte;
  ssize_t got;
  while ((got = read(STDIN_FILENO, &byte, 1)) > 0 || (got < 0 && errno == EINTR)) {
  }
  return 0;
}
