// How a command ends: the exit status it returns and what it says on the way out, of the log,
// of the output, or of a file beside the log, in the words every command uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/output.h"
#include "log/log_status.h"
#include "log/score_file.h"

/// Exit statuses: 0 done, 1 the log failed (read, write), 2 the command line was wrong.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

/// "<path>: <reason>" on standard error, the path as it was typed.
void say_of_log(const std::string& log_path, std::string_view reason);
/// "<path>: <words> (<the system's reason>)", the words alone where the system gave none.
void say_of_log(const std::string& log_path, std::string_view words, LogStatus why);

/// Says the reason of the log and returns EXIT_FAILED.
int fail(const Command& command, std::string_view reason);
int fail(const Command& command, std::string_view words, LogStatus why);

/// Why the log could not be opened; EXIT_FAILED.
int open_failed(const Command& command, const ScoreFile& file, LogStatus why);

/// Opens the log without creating it; the status to exit with where it cannot be read.
std::optional<int> open_for_reading(const Command& command, ScoreFile& file);

/// For what only shows a text: done once it is out.
int shown();

/// Done, as the log holds what was asked; a line that could not be shown is noted.
int done_but_not_shown(const Command& command, std::string_view note);

/// Says the output was cut and discards it; EXIT_FAILED.
int output_cut(const Command& command, Output& out);

/// Ends the output: put in place whole, or said to be cut.
int finish(const Command& command, Output& out, bool written);

/// The log's name as a page or the app shows it, in UTF-8.
std::string utf8_path(std::string_view path);
