// Which encoding a line of the log is read in, decided for each line on its own.
//
// A log holds Shift_JIS lines as matchup writes them, and may hold UTF-8 ones that an editor
// converted or a player typed. The byte search for names works on both only while no text in one
// encoding holds the bytes of a name in the other, and ordinary UTF-8 text does: 率 (E7 8E 87)
// holds 紫 (8E 87), 菟 and 叟 hold 勝, 蕉 holds 負. So a line that is valid UTF-8 and holds at
// least one multi-byte sequence is read by its UTF-8 forms alone. Every other line is read by the
// byte search in both encodings: a line matchup writes is never valid UTF-8 (its first byte
// beyond ASCII, the 0x90 of 戦, is no UTF-8 lead byte), so those lines keep the reader's
// positional path, and a UTF-8 line with one broken byte still counts where it can.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/utf8.h"
#include "log/roster.h"

/// Which encoding names a character in a line, from the line's check and a search over all of
/// it: for a UTF-8 line, UTF-8 when it holds a UTF-8 name; for any other, Shift_JIS when it holds
/// a Shift_JIS name, else UTF-8 when it holds a UTF-8 one. None when the line names nobody.
std::optional<Encoding> naming_encoding(bool utf8_line, const NameSearch& search);
std::optional<Encoding> naming_encoding(std::string_view line);
