// What the console itself needs around a run, apart from reading and writing.
#pragma once

/// Makes sure standard input, output and error are open, on the null device where they were
/// closed; call before opening any file, which would otherwise take their place.
void open_standard_streams();

/// Readies the console for Shift_JIS output; undone by restore_console.
void prepare_console();
void restore_console();
