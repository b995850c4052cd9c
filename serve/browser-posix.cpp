#include "serve/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

// xdg-open hands the address to the desktop's browser and returns; it is waited for so that no
// child is left behind, and its output is its own, on the server's terminal.
bool open_in_browser(const std::string& address) {
  const char* program = "xdg-open";
  std::string word = address;
  char* argv[] = {const_cast<char*>(program), word.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
