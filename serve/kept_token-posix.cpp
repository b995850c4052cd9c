#include <cstdlib>

#include "serve/kept_token.h"

// Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
std::string configuration_folder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    return config;
  }
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
    return std::string(home) + "/.config";
  }
  return {};
}
