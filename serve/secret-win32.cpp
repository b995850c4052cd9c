#include "serve/secret.h"

#include <bcrypt.h>
#include <windows.h>

bool system_random(unsigned char* bytes, std::size_t count) {
  return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}
