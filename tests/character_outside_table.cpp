// Compiled by outside_table_test.sh: a text with a character that SHIFT_JIS_TABLE lacks must not
// compile. 〜 (U+301C) is plain Shift_JIS's reading of 81 60; code page 932 reads ～ (U+FF5E)
// there, which the table holds, so IN_TABLE makes the same text compile.
#include "base/shift_jis.h"

#ifdef IN_TABLE
constexpr std::string_view RANGE = shift_jis<u8"1～9">;
#else
constexpr std::string_view RANGE = shift_jis<u8"1〜9">;
#endif

int main() { return static_cast<int>(RANGE.size()); }
