/*
 * Matches typed text against the roster and the outcome words, and maps faults in rival names and
 * notes to the messages that explain them. Matching is on the whole text, so a stray space makes a
 * word unknown. ASCII letters are folded to lower case first, while names and Japanese words must
 * agree byte for byte in one of two encodings.
 */
#include "words/typed_words.h"

#include "words/texts.h"

#include "log/facts.h"
#include "log/notes.h"

template <CharacterCode C>
C parse_character(std::string_view typed) {
  if (typed.size() == 1 && is_character(lower(typed[0]))) return C{lower(typed[0])};
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    if (typed == roster_name(i, Encoding::utf8) || typed == roster_name(i, Encoding::shift_jis)) {
      return code_of_index<C>(static_cast<int>(i));
    }
  }
  return C::no_name;
}

// The template's body is visible only in this source file, so other files link against these two
// instantiations; a further code type needs its own line here.
template Own parse_character<Own>(std::string_view typed);
template Opponent parse_character<Opponent>(std::string_view typed);

std::optional<Outcome> parse_outcome(std::string_view typed) {
  for (std::string_view word : WIN_TYPED) {
    if (same_letters(typed, word)) return Outcome::win;
  }
  for (std::string_view word : LOSS_TYPED) {
    if (same_letters(typed, word)) return Outcome::loss;
  }
  // Compared without folding: the second byte of a Shift_JIS character can have the value of an
  // ASCII capital, and lower would change it.
  for (const TextForms& word : {WIN, WIN_WORD_LONG}) {
    if (typed == word.utf8 || typed == word.shift_jis) return Outcome::win;
  }
  for (const TextForms& word : {LOSS, LOSS_WORD_LONG}) {
    if (typed == word.utf8 || typed == word.shift_jis) return Outcome::loss;
  }
  return std::nullopt;
}

// Only typed is folded, so a capital in word could never match.
bool same_letters(std::string_view typed, std::string_view word) {
  if (typed.size() != word.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (lower(typed[i]) != word[i]) return false;
  }
  return true;
}

const TextForms* rival_name_refusal(std::string_view name) {
  switch (rival_name_fault(name)) {
    case RivalNameFault::none:
      return nullptr;
    case RivalNameFault::empty:
      return &RIVAL_EMPTY;
    case RivalNameFault::not_utf8:
      return &RIVAL_NOT_UTF8;
    case RivalNameFault::too_long:
      return &RIVAL_TOO_LONG;
    case RivalNameFault::control:
      return &RIVAL_CONTROL;
    case RivalNameFault::edge_space:
      return &RIVAL_EDGE_SPACE;
  }
  // Reached only by a value outside the enumerators; it still returns a message, since null would
  // mean the name can be kept.
  return &RIVAL_CONTROL;
}

const TextForms* note_refusal(std::string_view text) {
  switch (note_fault(text)) {
    case NoteFault::none:
      return nullptr;
    case NoteFault::empty:
      return &NOTE_EMPTY;
    case NoteFault::not_utf8:
      return &NOTE_NOT_UTF8;
    case NoteFault::too_long:
      return &NOTE_TOO_LONG;
    case NoteFault::control:
      return &NOTE_CONTROL;
  }
  return &NOTE_CONTROL;
}
