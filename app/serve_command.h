// serve: the local server started from the command line, and what it tells the player's console
// while it runs and when it stops.
#pragma once

#include "app/command_line.h"

int serve(const Command& command);
