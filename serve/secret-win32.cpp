#include "serve/secret.h"

// <windows.h> first: the headers below build on its types.
#include <windows.h>

#include <bcrypt.h>

bool system_random(unsigned char* bytes, std::size_t count) {
  return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}
