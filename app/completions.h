// The scripts that teach each shell matchup's words: commands, options, their values, the
// characters by letter and by name, and outcomes. Printed by `matchup completions SHELL`; the
// .deb installs the bash, zsh and fish ones where those shells look.
#pragma once

#include <string_view>

#include "app/command_line.h"

/// The script for `shell`, in UTF-8 (the names are Japanese), as the shell loads it.
std::string_view completion_script(CompletionShell shell);
