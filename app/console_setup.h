// What the console itself needs around a run, apart from reading and writing.
#pragma once

/// Readies the console for Shift_JIS output; undone by restore_console.
void prepare_console();
void restore_console();
