// The app at "/": one page, nothing loaded from elsewhere, to record, undo and watch the figures
// as the log changes, at a desk or on a phone.
#pragma once

#include <string_view>

extern const std::string_view APP_PAGE;
