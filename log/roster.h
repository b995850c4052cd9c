// The eleven playable characters, their one-letter codes and the outcome codes.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "log/shift_jis.h"

/// One lowercase ASCII letter: 'a' to 'k' name the characters, 'l' stands for all of them.
using CharacterCode = char;
/// The answer keys '1' (win) and '2' (loss).
using OutcomeCode = char;

inline constexpr int ROSTER_SIZE = 11;
inline constexpr CharacterCode FIRST_CHARACTER = 'a';
inline constexpr CharacterCode LAST_CHARACTER = 'k';
/// The selection of every character together, where a report allows it.
inline constexpr CharacterCode ALL_CHARACTERS = 'l';
/// What a name search gives when the text holds no roster name, and what the command line's
/// parse of a character gives for a word that names none: no letter of the roster nor
/// ALL_CHARACTERS, so that no selection takes such a line for its own. The report for all
/// characters counts such lines because it tests no own character at all.
inline constexpr CharacterCode NO_NAME = '?';
inline constexpr OutcomeCode WIN_CODE = '1';
inline constexpr OutcomeCode LOSS_CODE = '2';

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

enum class Encoding { shift_jis, utf8 };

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

/// The longest name in Shift_JIS, in bytes, which are its columns on the screen: the text tables
/// pad names to it.
inline constexpr std::size_t LONGEST_SHIFT_JIS_NAME_BYTES = [] {
  std::size_t longest = 0;
  for (std::string_view name : ROSTER_NAMES)
    longest = name.size() > longest ? name.size() : longest;
  return longest;
}();

/// The roster index of the only name whose second byte is this one, or -1: every name's second
/// byte differs from every other name's, so one byte tells where a name could start.
inline constexpr std::array<signed char, 256> NAME_BY_SECOND_BYTE = [] {
  std::array<signed char, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    signed char& slot = table[static_cast<unsigned char>(ROSTER_NAMES[i][1])];
    if (slot >= 0) throw "two names share a second byte";
    slot = static_cast<signed char>(i);
  }
  return table;
}();

inline constexpr TextForms WIN = text_forms<u8"勝">;
inline constexpr TextForms LOSS = text_forms<u8"負">;
inline constexpr std::string_view WIN_NAME = WIN.shift_jis;
inline constexpr std::string_view LOSS_NAME = LOSS.shift_jis;

/// The longest name in Shift_JIS or UTF-8, in bytes: how much of a text a search fed in pieces
/// must keep.
inline constexpr std::size_t LONGEST_NAME_BYTES_EITHER_ENCODING = [] {
  std::size_t longest = 0;
  for (const TextForms& name : ROSTER) {
    longest = name.utf8.size() > longest ? name.utf8.size() : longest;
    longest = name.shift_jis.size() > longest ? name.shift_jis.size() : longest;
  }
  return longest;
}();

/// The roster index of the only name whose UTF-8 form has this third byte, or -1: the second
/// bytes of the kana names coincide, their third bytes do not.
inline constexpr std::array<signed char, 256> UTF8_NAME_BY_THIRD_BYTE = [] {
  std::array<signed char, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    signed char& slot = table[static_cast<unsigned char>(ROSTER[i].utf8[2])];
    if (slot >= 0) throw "two names share a third byte in UTF-8";
    slot = static_cast<signed char>(i);
  }
  return table;
}();

/// True for the codes of the eleven characters, 'a' to 'k'.
constexpr bool is_character(int code) { return code >= FIRST_CHARACTER && code <= LAST_CHARACTER; }

/// Position of a character in roster order, 0 to 10.
constexpr int roster_index(CharacterCode code) { return code - FIRST_CHARACTER; }

/// The Shift_JIS name of a character code ('a' to 'k') or an outcome code ('1', '2').
std::string_view code_to_name(char code);

/// Of the roster names that occur anywhere in `text`, in either encoding, the lowest roster
/// index, when it is below `limit`; otherwise `limit`. Lets a search over a text fed in pieces
/// keep its best so far.
int lowest_name_index(std::string_view text, int limit = ROSTER_SIZE);

/// Which encoding the names in `text` are in: Shift_JIS when it holds a name in Shift_JIS, else
/// UTF-8 when it holds one in UTF-8; none without a name.
std::optional<Encoding> naming_encoding(std::string_view text);

/// The code of the first roster name, in roster order, found anywhere in `text` as a plain byte
/// substring, in either encoding; NO_NAME when none occurs.
CharacterCode name_to_code(std::string_view text);
