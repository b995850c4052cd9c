// Opening the app's address in the player's default browser, for `serve --open`.
#pragma once

#include <string>

/// Asks the desktop to open `address`; false when that could not even be started.
bool open_in_browser(const std::string& address);
