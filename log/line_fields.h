// Finding the three fields of a log line: own character, opponent and outcome.
//
// parse_field is the plain statement of the grammar, by byte searches that know nothing of
// Shift_JIS, so that lines edited by hand still count where they can; which forms they look for
// is the line's encoding's affair (log/line_encoding.h). Everything faster (the scanner below,
// the reader's positional path) is checked against it in the tests.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "log/line_encoding.h"
#include "log/roster.h"

/// What a field holds when the line has no opponent part (no "vs") or shows no outcome.
inline constexpr char NO_FIELD = 0;

/// The three fields of a line, each as parse_field gives it. Small enough to pass in a register.
struct LineFields {
  char own;       ///< 'a' to 'k', or NO_NAME
  char opponent;  ///< 'a' to 'k', NO_NAME, or NO_FIELD without "vs"
  char outcome;   ///< WIN_CODE, LOSS_CODE or NO_FIELD
  bool operator==(const LineFields&) const = default;
};

/// True for a line that counts as a match: it names an opponent from the roster and shows an
/// outcome. Its own character may still be unknown; then it counts only for all characters.
constexpr bool is_match(const LineFields& fields) {
  return fields.outcome != NO_FIELD && is_character(fields.opponent);
}

enum class FieldKind { own = 1, opponent = 2, result = 3 };

/// One field of a log line, found by plain byte searches:
/// - own: name_to_code of the text before the first "v" or "s" byte (the whole line if neither);
/// - opponent: name_to_code of the text from the first "vs" on, NO_FIELD without "vs";
/// - result, the outcome: WIN_CODE when "勝" occurs anywhere, else LOSS_CODE when "負" does,
///   else NO_FIELD.
/// Names, "勝" and "負" count in UTF-8 alone on a line that is_utf8_line; on any other, in
/// Shift_JIS and in UTF-8, for a log an editor has converted: no name's bytes in one encoding
/// occur inside another's in the other, nor inside a line written in either.
char parse_field(FieldKind kind, std::string_view line);

/// All three fields of a whole line, by parse_field.
LineFields parse_fields(std::string_view line);

/// Finds the fields of one line fed in pieces, exactly as parse_fields finds them in the whole
/// line, while holding only the last few bytes of it: a line of any length costs no more memory
/// than the piece in hand.
struct FieldScanner {
  NameSearch own;
  NameSearch opponent;
  Utf8Check utf8;
  bool own_ended = false;  ///< a "v" or "s" ended the own part
  bool versus = false;     ///< the first "vs" was found; the opponent part runs from there
  /// By Encoding: whether "勝" and "負" occur in that encoding.
  std::array<bool, 2> win{};
  std::array<bool, 2> loss{};
  /// The last bytes fed, for "vs" and an outcome cut by a piece boundary.
  std::array<char, 2> recent{};
  std::size_t recent_size = 0;
};

/// Feeds the next piece. With `ends_line`, the piece is the line's last: the line's encoding is
/// then known before the piece is searched, and only the forms it is read in are looked for.
void scan_piece(FieldScanner& scanner, std::string_view piece, bool ends_line = false);
LineFields scanned_fields(const FieldScanner& scanner);
