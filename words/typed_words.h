// The words a player types for a character and an outcome, read by one rule wherever they are
// typed: the command line's arguments and the local app's requests.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "log/roster.h"

/// A character as typed, own or opponent: its letter in either case, or its name in UTF-8 or
/// Shift_JIS. No name for anything else.
template <CharacterCode C>
C parse_character(std::string_view typed);

/// The outcome's words in ASCII as a player types them, in any letter case; the completions
/// offer the first OFFERED_OUTCOME_WORDS of each.
inline constexpr std::array<std::string_view, 4> WIN_TYPED = {"win", "w", "1", "won"};
inline constexpr std::array<std::string_view, 5> LOSS_TYPED = {"loss", "l", "2", "lose", "lost"};
inline constexpr std::size_t OFFERED_OUTCOME_WORDS = 3;

/// An outcome as typed: win, w, won, 1, 勝, 勝ち or loss, l, lose, lost, 2, 負, 負け, the
/// letters in any case and the Japanese in UTF-8 or Shift_JIS; none for anything else.
std::optional<Outcome> parse_outcome(std::string_view typed);

/// An ASCII letter in lower case; any other byte as it is.
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// True when `typed` is `word` (written in lower case) in any letter case.
bool same_letters(std::string_view typed, std::string_view word);

/// Why a rival's name as typed cannot be kept, in the program's words (a message that ends in
/// ": ", the name to follow); null when it can.
const TextForms* rival_name_refusal(std::string_view name);

/// The same for the text of a note, as note_as_kept gives it.
const TextForms* note_refusal(std::string_view text);
