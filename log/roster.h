// The eleven playable characters, their one-letter codes and the outcome codes.
#pragma once

#include <array>
#include <string_view>

#include "log/shift_jis.h"

/// One lowercase ASCII letter: 'a' to 'k' name the characters, 'l' stands for all of them.
using CharacterCode = char;
/// The answer keys '1' (win) and '2' (loss).
using OutcomeCode = char;

inline constexpr int ROSTER_SIZE = 11;
inline constexpr CharacterCode FIRST_CHARACTER = 'a';
inline constexpr CharacterCode LAST_CHARACTER = 'k';
inline constexpr CharacterCode ALL_CHARACTERS = 'l';
inline constexpr OutcomeCode WIN_CODE = '1';
inline constexpr OutcomeCode LOSS_CODE = '2';

/// The names in Shift_JIS, in roster order: the order of the menus, the report and the search.
inline constexpr std::array<std::string_view, ROSTER_SIZE> ROSTER_NAMES = {
    shift_jis<u8"霊夢">,        // a
    shift_jis<u8"魔理沙">,      // b
    shift_jis<u8"咲夜">,        // c
    shift_jis<u8"アリス">,      // d
    shift_jis<u8"パチュリー">,  // e
    shift_jis<u8"妖夢">,        // f
    shift_jis<u8"レミリア">,    // g
    shift_jis<u8"幽々子">,      // h
    shift_jis<u8"紫">,          // i
    shift_jis<u8"萃香">,        // j
    shift_jis<u8"美鈴">,        // k
};

/// Longest name in bytes; the score-line layout pads names to fit it.
inline constexpr std::size_t MAX_NAME_BYTES = 10;

inline constexpr std::string_view WIN_NAME = shift_jis<u8"勝">;
inline constexpr std::string_view LOSS_NAME = shift_jis<u8"負">;

/// True for the codes of the eleven characters, 'a' to 'k'.
constexpr bool is_character(int code) { return code >= FIRST_CHARACTER && code <= LAST_CHARACTER; }

/// Position of a character in roster order, 0 to 10.
constexpr int roster_index(CharacterCode code) { return code - FIRST_CHARACTER; }

/// The Shift_JIS name of a character code ('a' to 'k') or an outcome code ('1', '2').
std::string_view code_to_name(char code);

/// The roster index of the first name, in roster order, found anywhere in `text`, when it comes
/// before `limit`; otherwise `limit`.
int earliest_name(std::string_view text, int limit = ROSTER_SIZE);

/// The code of the first roster name, in roster order, found anywhere in `text` as a plain byte
/// substring; ALL_CHARACTERS when none occurs.
CharacterCode name_to_code(std::string_view text);
