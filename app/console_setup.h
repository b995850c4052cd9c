// What differs per platform around the console: readying it for the run, the encoding its
// terminal reads, and keeping a window of its own open after an error.
#pragma once

/// Makes sure standard input, output and error are open, on the null device where they were
/// closed; call before opening any file, which would otherwise take their place.
void open_standard_streams();

/// For the command line: a write into a pipe whose reader has gone fails (and is reported) rather
/// than ending the program, which would give a match it has stored a failing status.
void report_closed_pipes();

/// Readies the console for the program's output; undone by restore_console.
void prepare_console();
void restore_console();

enum class ConsoleStream { output, error };

/// True when `stream` is a terminal that reads UTF-8 rather than the program's Shift_JIS;
/// false for a file or a pipe, which get the Shift_JIS as it is.
bool terminal_reads_utf8(ConsoleStream stream);

/// Before a stop on an error: where the console window opened with the program and closes with
/// it (started by a double-click), waits for Enter so that the player can read the message.
void hold_console_before_exit();

/// True when standard input is a terminal, where a person can answer a question.
bool input_is_terminal();

/// True when standard output is a terminal that shows ANSI colours.
bool output_shows_colour();
