// The dialog that shows the win rates for one character or all, over all or the latest matches.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "log/line_reader.h"

/// Asks for the selection and the number of latest matches, then prints the report once.
void show_win_rate(ScoreFile& file);

/// The lines a count typed by the player covers: "a" the whole log, digits the latest that many
/// (an empty entry is 0, a count beyond the log the whole log); none for anything else.
std::optional<LogWindow> parse_count_entry(std::string_view entry);
