// The console: standard input read as text with every CR dropped, standard output flushed
// before every wait for an answer, and the program's Shift_JIS shown in the encoding the
// terminal reads.
//
// Output stays Shift_JIS, byte for byte, unless it goes to a terminal whose locale reads UTF-8;
// then it is converted. MATCHUP_ENCODING=shift_jis or MATCHUP_ENCODING=utf-8 in the environment
// decides instead, wherever the output goes; any other value is ignored.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

/// What a read gives at the end of standard input.
inline constexpr int END_OF_INPUT = EOF;

/// Writes the program's own Shift_JIS text to standard output, in the console's encoding. False
/// once a write to standard output has failed: then nothing more goes out.
bool print(std::string_view shift_jis);

/// The same for standard error, whose encoding is decided from standard error alone.
void print_error(std::string_view shift_jis);

/// Writes `bytes` to standard output as they are, for output that is UTF-8 whatever the
/// console reads (CSV, JSON). False as for print.
bool print_bytes(std::string_view bytes);

/// Writes `bytes` to standard error as they are: a path or an argument as it was typed.
void print_error_bytes(std::string_view bytes);

/// True when print converts to UTF-8.
bool console_is_utf8();

/// Makes sure everything printed has reached the console; call before waiting for an answer.
/// False when some of it could not be written (a full disk, a closed pipe): the output is cut.
bool flush_console();

/// The program's own text as it goes into a file: Shift_JIS, or UTF-8 where MATCHUP_ENCODING
/// says so.
std::string text_for_files(std::string_view shift_jis);

/// The next byte of standard input, CR bytes skipped; END_OF_INPUT at its end.
int read_byte();

/// Reads and drops bytes up to and including the next line end.
void discard_line();

/// Answers by the first byte of the next line and drops the rest of it. An empty line answers
/// "\n", which no menu accepts.
int read_choice();
