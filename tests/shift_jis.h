// Tests write what the program shows in UTF-8, as a player reads it; these convert it to the
// Shift_JIS (code page 932) the program prints and stores, with iconv as the reference.
#pragma once

#include <string>
#include <string_view>

/// `utf8` in Shift_JIS (code page 932); throws when a character has no Shift_JIS form.
std::string sjis(std::string_view utf8);

/// Shift_JIS bytes shown readably in UTF-8, with CR, 0x1A, NUL and undecodable bytes spelled out.
std::string readable(std::string_view shift_jis);
