// The command line run: parsed, checked, and handed to its command's function.
#pragma once

#include <span>
#include <string_view>

#include "app/command_line.h"

/// Parses the arguments after the program's name and runs the command they name; the log is
/// MATCHUP_LOG's where it is set and not empty, --log's over it.
int run_command_line(std::span<const std::string_view> args);

int run_command(const Command& command);
