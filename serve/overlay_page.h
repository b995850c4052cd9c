// The overlay at "/overlay": one line of large text on a transparent background for a streaming
// program's browser source, updated from the event stream. What it shows is chosen in its
// address: own, opponent, window (session, all, last:N), size (the text's height in pixels) and
// color.
#pragma once

#include <string_view>

extern const std::string_view OVERLAY_PAGE;
