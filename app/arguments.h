// The words of the command line after the program's name, and the environment's settings, in
// the form the parser matches names in and the file calls take paths in: UTF-8 or Shift_JIS
// as typed on POSIX, UTF-8 on Windows.
#pragma once

#include <string>
#include <vector>

/// The arguments after the program's name. On Windows they are read again from the UTF-16
/// command line, since `argv` holds them in the ANSI code page, which has no Japanese on most
/// systems and loses a name typed in it.
std::vector<std::string> command_arguments(int argc, char** argv);

/// An environment variable in the same form: as it is on POSIX, read as UTF-16 and given in
/// UTF-8 on Windows, where the ANSI form would lose a Japanese path. Empty when not set.
std::string environment_value(const char* name);
