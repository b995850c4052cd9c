// Which encoding the log is in, as far as a new line must know it to keep the log in one.
//
// A byte order mark at the start decides first: after EF BB BF every editor reads the whole
// file as UTF-8, so new lines are UTF-8; after a UTF-16 mark (either order) no line may be added
// at all, since every reader takes the log for bytes of an encoding that keeps ASCII as it is
// (score_file refuses such a log on opening). Without a mark, the last readable line that names
// a character decides, in the encoding its own reading found the name in (log/line_encoding.h):
// a log an editor saved as UTF-8 goes on in UTF-8, and a UTF-8 note such as 勝率アップ, which
// names nobody once read as UTF-8, leaves the decision to the lines before it. Shift_JIS, as
// matchup writes it, where no line names anyone.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "log/file.h"
#include "log/roster.h"

enum class ByteOrderMark { none, utf8, utf16 };

inline constexpr std::string_view UTF8_BOM = "\xef\xbb\xbf";

/// The mark the file starts with, or a read failure when its first bytes could not be read.
LogResult<ByteOrderMark> byte_order_mark(FileHandle file);

/// The encoding the next line goes into a log in, whose readable data ends at `readable_end`
/// and which starts with `mark`. A read failure when a read failed, since a guess could mix
/// encodings in one file, and a refusal for a UTF-16 log, which takes no line.
LogResult<Encoding> new_line_encoding(FileHandle file, ByteOrderMark mark,
                                      std::int64_t readable_end);
