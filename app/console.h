// The console: standard input read as text with every CR dropped, standard output flushed
// before every wait for an answer, and the program's Shift_JIS shown in the encoding its reader
// reads.
//
// The menus keep one rule for scripts that drive them: Shift_JIS, byte for byte, into a file or
// a pipe; on a terminal the platform's encoding. The command line speaks the platform's
// encoding wherever it goes, so that `matchup report | less` and `matchup --help | grep` read
// as text. The platform's encoding is the locale's charset on POSIX (Shift_JIS only where the
// locale says so, UTF-8 otherwise) and the console's output code page on Windows (UTF-8 only
// where it is 65001); a Windows console is written in UTF-16, which it shows whatever its code
// page. MATCHUP_ENCODING=shift_jis or MATCHUP_ENCODING=utf-8 decides instead, for any use and
// wherever the output goes; any other value is ignored.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "base/shift_jis.h"

/// What a read gives at the end of standard input.
inline constexpr int END_OF_INPUT = EOF;

enum class ConsoleUse { menus, command_line };

/// Decides the encoding of both streams for `use`; call before anything is printed. Without a
/// call the console is the menus'.
void decide_console_encoding(ConsoleUse use);

/// Writes the program's own Shift_JIS text to standard output, in the console's encoding. False
/// once a write to standard output has failed: then nothing more goes out.
bool print(std::string_view shift_jis);

/// The same for standard error, whose encoding is decided from standard error alone.
void print_error(std::string_view shift_jis);

/// A text of the program's, as print and print_error write it, taken in the form the console
/// reads: its UTF-8 as written rather than its Shift_JIS converted back.
bool print(const TextForms& text);
void print_error(const TextForms& text);

/// Writes UTF-8 to standard output as it is, for output that is UTF-8 whatever the console
/// reads (CSV, JSON, HTML); a Windows console is still given its characters. False as for print.
bool print_bytes(std::string_view utf8);

/// Writes a path or an argument as it was typed, in UTF-8 or Shift_JIS, converted to the
/// stream's encoding: standard output's, standard error's. False as for print.
bool print_typed(std::string_view typed);
void print_error_typed(std::string_view typed);

/// True when print converts to UTF-8.
bool console_is_utf8();

/// Makes sure everything printed has reached the console; call before waiting for an answer.
/// False when some of it could not be written (a full disk, a closed pipe): the output is cut.
bool flush_console();

/// The program's own text for a file the command line names, in the encoding standard output
/// has.
std::string text_for_files(std::string_view shift_jis);

/// UTF-8 a player wrote (a note), for a file the command line names, in the encoding standard
/// output has.
std::string typed_for_files(std::string_view utf8);

/// The next byte of standard input, CR bytes skipped; END_OF_INPUT at its end.
int read_byte();

/// Reads and drops bytes up to and including the next line end.
void discard_line();

/// Answers by the first byte of the next line and drops the rest of it. An empty line answers
/// "\n", which no menu accepts.
int read_choice();
