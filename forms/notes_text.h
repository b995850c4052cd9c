// The notes per matchup as text for people: the list `matchup note` shows, and the lines under an
// opponent in the report. The program's words are Shift_JIS; a note is what a player wrote, kept
// in UTF-8, and goes out as it is, never through Shift_JIS and back, which would lose what
// Shift_JIS lacks on a console that reads UTF-8.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/notes.h"

/// A piece of a text form: the program's Shift_JIS, or what a player wrote, in UTF-8.
struct TextPiece {
  std::string text;
  bool written = false;  ///< UTF-8 a player wrote
};

/// "霊夢 対 魔理沙", "どの自キャラでも 対 魔理沙", in Shift_JIS.
std::string pairing_words(Own own, Opponent opponent);

/// `head` (Shift_JIS), then the note's lines, each after the first indented by `indent` spaces,
/// each ended.
void append_note_lines(std::vector<TextPiece>& pieces, std::string_view head, std::string_view text,
                       std::size_t indent);

/// Every note, one pairing a paragraph: "霊夢 対 魔理沙: TEXT"; and how many lines were not
/// understood, where there are any.
std::vector<TextPiece> notes_text(const NotesRead& read);

/// The notes the report shows under `opponent` for `selection`: the own character's note, then
/// the one for whatever own; for all characters the latter alone.
std::vector<const Note*> notes_under(const NotesRead& read, Own selection, Opponent opponent);
