/*
 * Builds the text forms of the matchup notes as a list of pieces, because the program's own words
 * and the players' words are in different encodings and can't share one string. Headings go out as
 * plain pieces, and a note's text as a piece flagged as written.
 */
#include "forms/notes_text.h"

#include "words/report_words.h"
#include "words/texts.h"

std::string pairing_words(Own own, Opponent opponent) {
  std::string out(own == Own::all ? std::string_view(NOTE_ANY_OWN) : code_to_name(own));
  out += NOTE_VERSUS;
  out += code_to_name(opponent);
  return out;
}

void append_note_lines(std::vector<TextPiece>& pieces, std::string_view head, std::string_view text,
                       std::size_t indent) {
  pieces.push_back({std::string(head)});
  std::string lines;
  for (const char c : text) {
    lines += c;
    // The indent goes in after a line break, so the first line stays beside its head: "a\nb" with
    // an indent of 2 becomes "a", then "  b".
    if (c == '\n') lines.append(indent, ' ');
  }
  lines += '\n';
  pieces.push_back({std::move(lines), true});
}

std::vector<TextPiece> notes_text(const NotesRead& read) {
  std::vector<TextPiece> pieces;
  if (read.notes.empty()) pieces.push_back({std::string(NOTES_NONE)});
  for (const Note& note : read.notes) {
    append_note_lines(pieces, pairing_words(note.own, note.opponent) + ": ", note.text, 2);
  }
  if (!read.not_understood.empty()) {
    pieces.push_back(
        {std::string(NOTES_NOT_UNDERSTOOD) + std::to_string(read.not_understood.size()) + "\n"});
  }
  return pieces;
}

std::vector<const Note*> notes_under(const NotesRead& read, Own selection, Opponent opponent) {
  std::vector<const Note*> under;
  // For all characters the lookup below is the same one, so without this test its note would be
  // listed twice.
  if (selection != Own::all) {
    if (const Note* own = find_note(read, selection, opponent)) under.push_back(own);
  }
  if (const Note* any = find_note(read, Own::all, opponent)) under.push_back(any);
  return under;
}
