// A count of latest matches as a player types it: in the win-rate dialog, in the command line's
// --last, --min, --from and --to, and in the local app's address, all read by the one rule.
#pragma once

#include <optional>
#include <string_view>

#include "log/line_reader.h"

/// The lines a count typed by the player covers: "a" the whole log, digits the latest that many
/// (an empty entry is 0, a count beyond the log the whole log); none for anything else.
std::optional<LogWindow> parse_count_entry(std::string_view entry);
