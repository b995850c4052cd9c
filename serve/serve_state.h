// What the server knows while it runs: where the log is, the secret, its own address, the code
// that opens the app once, and the log as followed so far. One value, owned by the server's
// loop, handed to the routes.
#pragma once

#include <chrono>
#include <string>

#include "log/log_follower.h"
#include "serve/dated_windows.h"
#include "serve/live_figures.h"
#include "serve/presses.h"

/// How long the browser that `--open` starts has to come for the app.
inline constexpr std::chrono::seconds LAUNCH_SECONDS{60};

/// What `--open` gives the browser in place of the secret: every user of the machine can read a
/// process's arguments, so the browser is given a code that the server takes once, shortly after
/// the start, and exchanges for the secret.
struct LaunchCode {
  std::string code;  ///< empty once taken, or when no browser was started
  std::chrono::steady_clock::time_point until;
};

struct ServeState {
  std::string log_path;
  std::string log_name;    ///< the path in UTF-8, for the page's title
  std::string files_name;  ///< the text files' folder in full, in UTF-8; empty without one
  std::string secret;
  LaunchCode launch;
  unsigned short port = 0;
  /// The network address --lan listens on besides the loopback, on the same port; empty
  /// without --lan.
  std::string lan_host;
  LogFollower follower;
  LiveFigures live;
  /// The session and today, by the facts beside the log, as last counted.
  DatedWindows dated;
  /// The last look at the log: while it failed, the figures are not the log's, and the events
  /// say why in their place.
  FollowResult last_look;
  Presses presses;  ///< the changes asked for under a key, for the same press sent again
};
