// The commands of the command line, each a short function over the parsed Command.
#pragma once

#include <span>
#include <string_view>

#include "app/command_line.h"

/// Exit statuses: 0 done, 1 the log failed (read, write), 2 the command line was wrong.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

/// Parses the arguments after the program's name and runs the command they name; the log is
/// MATCHUP_LOG's where it is set and not empty, --log's over it.
int run_command_line(std::span<const std::string_view> args);

int run_command(const Command& command);
