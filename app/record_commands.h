// The commands that change the log or a file beside it: record, undo, note, and check, which
// says how the dates align with the log's lines and with --fix rewrites them aligned.
#pragma once

#include "app/command_line.h"

int record(const Command& command);
int undo(const Command& command);
int check(const Command& command);
int note(const Command& command);
