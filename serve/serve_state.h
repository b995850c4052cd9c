// What the server knows while it runs: where the log is, the secret, its own address, and the
// log as followed so far. One value, owned by the server's loop, handed to the routes.
#pragma once

#include <string>

#include "serve/log_follower.h"
#include "serve/presses.h"

struct ServeState {
  std::string log_path;
  std::string log_name;  ///< the path in UTF-8, for the page's title
  std::string secret;
  unsigned short port = 0;
  FollowedLog followed;
  Presses presses;
};
