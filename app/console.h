// The console: standard input read as text with every CR dropped, standard output flushed
// before every wait for an answer.
#pragma once

#include <cstdio>
#include <string_view>

/// What a read gives at the end of standard input.
inline constexpr int END_OF_INPUT = EOF;

/// Writes `text` to standard output as it stands.
void print(std::string_view text);

/// Makes sure everything printed has reached the console; call before waiting for an answer.
void flush_console();

/// The next byte of standard input, CR bytes skipped; END_OF_INPUT at its end.
int read_byte();

/// Reads and drops bytes up to and including the next line end.
void discard_line();

/// Answers by the first byte of the next line and drops the rest of it. An empty line answers
/// "\n", which no menu accepts.
int read_choice();
