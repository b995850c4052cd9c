// The dialog that shows the win rates for one character or all, over all or the latest matches.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "log/score_file.h"

/// Asks for the selection and the number of latest matches, then prints the report once.
void show_win_rate(const ScoreFile& file);

/// The lines to skip for the latest-matches count typed by the player; nullopt unless `entry`
/// is "a" or only digits. "a" (all matches) skips none; digits skip the log's lines minus their
/// value, which is negative for a count beyond the log, however large. An empty entry is 0.
std::optional<std::int64_t> lines_to_skip(std::string_view entry, const ScoreFile& file);
