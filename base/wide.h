// The UTF-16 that the Windows calls hand over (the command line, the environment, a network
// interface's name), in the UTF-8 every other part of the program works in. Defined for the
// Windows build alone, in wide-win32.cpp; declared in standard types, so that no header here
// needs the system's.
#pragma once

#include <string>
#include <string_view>

/// `wide` in UTF-8; empty where the system cannot convert it.
std::string utf8_from_wide(std::wstring_view wide);
