/*
 * Loops over getrandom, which a signal can interrupt or which can return fewer bytes than asked,
 * until the buffer is full.
 */
#include "serve/secret.h"

#include <sys/random.h>

#include <cerrno>

bool system_random(unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = getrandom(bytes, count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}
