// What the server knows while it runs: where the log is, the secret, its own address, and the
// log as followed so far. One value, owned by the server's loop, handed to the routes.
#pragma once

#include <string>

#include "log/log_follower.h"
#include "serve/live_figures.h"
#include "serve/presses.h"

struct ServeState {
  std::string log_path;
  std::string log_name;  ///< the path in UTF-8, for the page's title
  std::string secret;
  unsigned short port = 0;
  LogFollower follower;
  LiveFigures live;
  /// The last look at the log: while it failed, the figures are not the log's, and the events
  /// say why in their place.
  FollowResult last_look;
  Presses presses;  ///< the changes asked for under a key, for the same press sent again
};
