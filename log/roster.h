// The eleven playable characters, their one-letter codes and the outcome codes.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>

#include "base/shift_jis.h"

inline constexpr int ROSTER_SIZE = 11;
/// The characters' letters, in roster order: 'a' to 'k'.
inline constexpr char FIRST_CHARACTER = 'a';
inline constexpr char LAST_CHARACTER = 'k';

// A line names two characters, the player's own and the opponent, and shows an outcome: three
// types apart, so that a call that swaps the two characters, or passes an outcome for one, does
// not compile. Each is one byte, which the tallies index by: a character is its letter, 'a' to
// 'k' (Own{'a'}, Opponent{'b'}: a letter becomes a character only by saying which), an outcome
// its answer key.

/// The player's own character, or a selection of own characters.
enum class Own : char {
  /// The selection of every character together, where a report allows it.
  all = 'l',
  /// What a name search gives when the text holds no roster name, and what the parse of a typed
  /// character gives for a word that names none: no letter of the roster nor `all`, so that no
  /// selection takes such a line for its own. The report for all characters counts such lines
  /// because it tests no own character at all.
  no_name = '?',
};

/// The opponent.
enum class Opponent : char {
  none = 0,       ///< a line with no opponent part (no "vs")
  no_name = '?',  ///< the part names no one in the roster, as Own::no_name
};

/// The outcome, as the answer keys '1' and '2'.
enum class Outcome : char {
  none = 0,  ///< a line that shows no outcome
  win = '1',
  loss = '2',
};

/// Either character of a line: what holds for both alike (a name, a place in the roster).
template <class C>
concept CharacterCode = std::same_as<C, Own> || std::same_as<C, Opponent>;

/// The byte a character holds: its letter, or that of no name, all or none.
constexpr char letter_of(CharacterCode auto code) { return static_cast<char>(code); }

/// The names, each written once, in roster order: the order of the menus, the report and the
/// search.
inline constexpr std::array<TextForms, ROSTER_SIZE> ROSTER = {
    text_forms<u8"霊夢">,        // a
    text_forms<u8"魔理沙">,      // b
    text_forms<u8"咲夜">,        // c
    text_forms<u8"アリス">,      // d
    text_forms<u8"パチュリー">,  // e
    text_forms<u8"妖夢">,        // f
    text_forms<u8"レミリア">,    // g
    text_forms<u8"幽々子">,      // h
    text_forms<u8"紫">,          // i
    text_forms<u8"萃香">,        // j
    text_forms<u8"美鈴">,        // k
};

/// The encodings a log line may be in; the values index NameSearch::lowest.
enum class Encoding { shift_jis = 0, utf8 = 1 };

/// The name of the character at `place` in roster order (0 to 10), in `encoding`: the one way
/// every form names a character.
constexpr std::string_view roster_name(std::size_t place, Encoding encoding) {
  return encoding == Encoding::utf8 ? ROSTER[place].utf8 : ROSTER[place].shift_jis;
}

/// The names in Shift_JIS, as the log has them: for the tables of the line's layout and the
/// name search, which are made when the program is compiled.
inline constexpr std::array<std::string_view, ROSTER_SIZE> ROSTER_NAMES = [] {
  std::array<std::string_view, ROSTER_SIZE> names{};
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) names[i] = ROSTER[i].shift_jis;
  return names;
}();

/// The longest name in `encoding`, in bytes.
constexpr std::size_t longest_name_bytes(Encoding encoding) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    const std::size_t size = roster_name(i, encoding).size();
    longest = size > longest ? size : longest;
  }
  return longest;
}

/// The longest name in Shift_JIS, in bytes, which are its columns on the screen: the text tables
/// pad names to it.
inline constexpr std::size_t LONGEST_SHIFT_JIS_NAME_BYTES = longest_name_bytes(Encoding::shift_jis);

/// By each byte, the roster index of the only name that has it at `at` in `encoding`, or -1; the
/// program does not compile where two names share it, as the searches by it rely on.
constexpr std::array<signed char, 256> names_by_byte(Encoding encoding, std::size_t at) {
  std::array<signed char, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    signed char& slot = table[static_cast<unsigned char>(roster_name(i, encoding)[at])];
    if (slot >= 0) throw "two names share the byte that tells them apart";
    slot = static_cast<signed char>(i);
  }
  return table;
}

/// By second byte in Shift_JIS: every name's second byte differs from every other name's, so one
/// byte tells where a name could start.
inline constexpr std::array<signed char, 256> NAME_BY_SECOND_BYTE =
    names_by_byte(Encoding::shift_jis, 1);

inline constexpr TextForms WIN = text_forms<u8"勝">;
inline constexpr TextForms LOSS = text_forms<u8"負">;
inline constexpr std::string_view WIN_NAME = WIN.shift_jis;
inline constexpr std::string_view LOSS_NAME = LOSS.shift_jis;

/// The longest name in Shift_JIS or UTF-8, in bytes: how much of a text a search fed in pieces
/// must keep.
inline constexpr std::size_t LONGEST_NAME_BYTES_EITHER_ENCODING =
    std::max(longest_name_bytes(Encoding::shift_jis), longest_name_bytes(Encoding::utf8));

/// By third byte in UTF-8: the second bytes of the kana names coincide, their third bytes do not.
inline constexpr std::array<signed char, 256> UTF8_NAME_BY_THIRD_BYTE =
    names_by_byte(Encoding::utf8, 2);

/// True for the letters of the eleven characters, 'a' to 'k', as typed.
constexpr bool is_character(int code) { return code >= FIRST_CHARACTER && code <= LAST_CHARACTER; }

/// True for the eleven characters, neither no name nor a selection of all.
constexpr bool is_character(CharacterCode auto code) { return is_character(letter_of(code)); }

/// Position of a character in roster order, 0 to 10.
constexpr int roster_index(CharacterCode auto code) { return letter_of(code) - FIRST_CHARACTER; }

/// The Shift_JIS name of a character ('a' to 'k').
constexpr std::string_view code_to_name(CharacterCode auto code) {
  return roster_name(static_cast<std::size_t>(roster_index(code)), Encoding::shift_jis);
}

/// The Shift_JIS word of an outcome, win or loss.
constexpr std::string_view code_to_name(Outcome outcome) {
  return outcome == Outcome::win ? WIN_NAME : LOSS_NAME;
}

/// Of the roster names that occur anywhere in `text` in `encoding`, the lowest roster index, when
/// it is below `limit`; otherwise `limit`.
int lowest_name_index(std::string_view text, Encoding encoding, int limit = ROSTER_SIZE);

/// The same in either encoding.
int lowest_name_index(std::string_view text, int limit = ROSTER_SIZE);

/// Finds the roster names in a text fed in pieces, in each encoding apart, holding only the last
/// few bytes of the text: a name cut by a piece boundary is found all the same, and a text of any
/// length costs no more memory than the piece in hand.
struct NameSearch {
  /// By Encoding: the lowest roster index found in that encoding, ROSTER_SIZE for none.
  std::array<int, 2> lowest{ROSTER_SIZE, ROSTER_SIZE};
  /// The last bytes searched, where a name cut by a piece boundary begins.
  std::array<char, LONGEST_NAME_BYTES_EITHER_ENCODING - 1> carried{};
  std::size_t carried_size = 0;
};

/// Searches the next piece. With `utf8_only`, for the names in UTF-8 alone: the piece ends a line
/// read by its UTF-8 forms, whose Shift_JIS names would go unused.
void search_names(NameSearch& search, std::string_view piece, bool utf8_only = false);

/// The character at a roster index from a search, no name for ROSTER_SIZE.
template <CharacterCode C>
constexpr C code_of_index(int index) {
  return index < ROSTER_SIZE ? C{static_cast<char>(FIRST_CHARACTER + index)} : C::no_name;
}

/// The first roster name, in roster order, found anywhere in `text` as a plain byte substring,
/// in either encoding; no name when none occurs.
template <CharacterCode C>
C name_to_code(std::string_view text) {
  return code_of_index<C>(lowest_name_index(text));
}
