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
#include <type_traits>

#include "log/line_encoding.h"
#include "log/roster.h"

/// The three fields of a line, each as parse_field gives it. Small enough to pass in a register.
struct LineFields {
  Own own;            ///< 'a' to 'k', or Own::no_name
  Opponent opponent;  ///< 'a' to 'k', Opponent::no_name, or Opponent::none without "vs"
  Outcome outcome;    ///< win, loss, or none
  bool operator==(const LineFields&) const = default;
};

/// True for a line that counts as a match: it names an opponent from the roster and shows an
/// outcome. Its own character may still be unknown; then it counts only for all characters.
constexpr bool is_match(const LineFields& fields) {
  return fields.outcome != Outcome::none && is_character(fields.opponent);
}

enum class FieldKind { own = 1, opponent = 2, result = 3 };

/// What parse_field gives for each kind of field.
template <FieldKind kind>
using FieldType =
    std::conditional_t<kind == FieldKind::own, Own,
                       std::conditional_t<kind == FieldKind::opponent, Opponent, Outcome>>;

/// One field of a log line, found by plain byte searches:
/// - own: name_to_code of the text before the first "v" or "s" byte (the whole line if neither);
/// - opponent: name_to_code of the text from the first "vs" on, Opponent::none without "vs";
/// - result, the outcome: win when "勝" occurs anywhere, else loss when "負" does, else none.
/// Names, "勝" and "負" count in UTF-8 alone on a line that is_utf8_line; on any other, in
/// Shift_JIS and in UTF-8, for a log an editor has converted: no name's bytes in one encoding
/// occur inside another's in the other, nor inside a line written in either.
template <FieldKind kind>
FieldType<kind> parse_field(std::string_view line);
template <>
Own parse_field<FieldKind::own>(std::string_view line);
template <>
Opponent parse_field<FieldKind::opponent>(std::string_view line);
template <>
Outcome parse_field<FieldKind::result>(std::string_view line);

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
