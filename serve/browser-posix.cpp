#include "serve/browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

// xdg-open either hands the address to a running browser and returns, or, on a desktop it does
// not know, runs the browser itself until the player closes it: it is never waited for, so the
// server answers the browser it started. A thread of its own reaps it whenever it ends, so that
// no zombie is left behind. It takes none of the server's descriptors (with the listening socket
// the port would stay taken as long as the browser runs, and a restart would not find it), reads
// nothing from the terminal, and runs in a process group of its own, so that the Ctrl-C that
// stops the server leaves the browser open. Its output is its own, on the server's terminal.
bool open_in_browser(const std::string& address) {
  const char* program = "xdg-open";
  std::string word = address;
  char* argv[] = {const_cast<char*>(program), word.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  bool prepared = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP) == 0 &&
                  posix_spawnattr_setpgroup(&attributes, 0) == 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  prepared = prepared && posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
#endif
  pid_t child = 0;
  const bool started =
      prepared && posix_spawnp(&child, program, &actions, &attributes, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (!started) return false;
  // std::thread reports a failed start by throwing; the program itself throws nothing. Without
  // the thread the child stays a zombie once it ends, until the server ends: harmless, where
  // waiting for it would stop the server.
  try {
    std::thread([child] {
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
  return true;
}
