// What differs per platform around the console: readying the standard streams, the encoding
// its reader reads, writing to a console in its own characters, and keeping a window of its own
// open after an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Makes sure standard input, output and error are open, on the null device where they were
/// closed; call before opening any file, which would otherwise take their place.
void open_standard_streams();

/// For the command line: a write into a pipe whose reader has gone fails (and is reported) rather
/// than ending the program, which would give a match it has stored a failing status.
void report_closed_pipes();

enum class ConsoleStream { output, error };

/// True when `stream` is a terminal (a console on Windows) rather than a file or a pipe.
bool stream_is_terminal(ConsoleStream stream);

/// True when the platform's text is UTF-8: the locale's charset on POSIX, UTF-8 unless it is
/// Shift_JIS; the console's output code page on Windows, Shift_JIS unless it is UTF-8.
bool platform_reads_utf8();

/// True when `stream` is a console that is written in characters rather than bytes: a Windows
/// console, through its wide-character call. Never on POSIX, where a terminal reads bytes.
bool console_takes_characters(ConsoleStream stream);

/// Writes UTF-8 text to such a console as its characters; false when the console refused it.
bool write_characters(ConsoleStream stream, std::string_view utf8);

/// `utf8` in code page 932; a character it lacks becomes '?'.
std::string shift_jis_from_utf8(std::string_view utf8);

/// Before a stop on an error: where the console window opened with the program and closes with
/// it (started by a double-click), waits for Enter so that the player can read the message.
void hold_console_before_exit();

/// True when standard input is a terminal, where a person can answer a question.
bool input_is_terminal();

/// True when standard output is a terminal that shows ANSI colours.
bool output_shows_colour();

/// The width in columns of the terminal standard output goes to; none for a file or a pipe.
std::optional<int> output_columns();
