// The commands that read the log and write its figures: report, matrix, export and html, each
// in the forms it offers, over the window and the dates or rival chosen.
#pragma once

#include "app/command_line.h"

int report(const Command& command);
int matrix(const Command& command);
int export_matches(const Command& command);
int html(const Command& command);
