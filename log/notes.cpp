// The notes file read by plain splitting at line ends and tabs, and written whole in the order
// its format states, so that the same notes always make the same bytes.
#include "log/notes.h"

#include <algorithm>
#include <utility>

#include "base/utf8.h"
#include "log/facts.h"
#include "log/file.h"
#include "log/log_encoding.h"

std::string notes_path(std::string_view log_path) {
  return path_beside_log(log_path, ".notes.txt");
}

namespace {

// Undoes escaped in one pass from the left, taking each pair whole: two backslashes and an n give
// a backslash and the letter n, not a line end. An unknown pair such as "\x" stays as both
// characters.
std::string unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Past the end '\0' matches no escape, so a lone backslash at the end is kept.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '\\' && (next == '\\' || next == 'n' || next == 't')) {
      out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The backslash is doubled too, or a typed backslash followed by n would come back as a line end.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

// "a\tb\ttext": two letters and a text that is a note (a note of nothing is no note).
bool parse_note(std::string_view line, Note& note) {
  // Five is the two letters, two tabs and at least one byte of text; checking it first keeps the
  // indexing below in range.
  if (line.size() < 5 || line[1] != '\t' || line[3] != '\t') return false;
  if (!(is_character(line[0]) || line[0] == ANY_OWN_LETTER) || !is_character(line[2])) return false;
  note = {line[0] == ANY_OWN_LETTER ? Own::all : Own{line[0]}, Opponent{line[2]},
          unescaped(line.substr(4))};
  // Judged after unescaping, so a written "\n" counts as one character towards NOTE_MOST. The note
  // is already filled in here, so the caller may use it only on true.
  return note_fault(note.text) == NoteFault::none;
}

// Order of the file: the opponent whatever own first, then by own and opponent.
bool before(const Note& a, Own own, Opponent opponent) {
  // The + 1 leaves rank 0 to Own::all alone. Equal pairings compare false both ways, which
  // set_note needs to find an existing note.
  const auto rank = [](Own c) { return c == Own::all ? 0 : roster_index(c) + 1; };
  return rank(a.own) != rank(own) ? rank(a.own) < rank(own)
                                  : roster_index(a.opponent) < roster_index(opponent);
}

}  // namespace

// Takes one line at a time off the front of the bytes. The header is skipped like any comment and
// not checked, and neither comments nor blank lines are stored, so format_notes does not write
// them back.
NotesRead parse_notes(std::string_view bytes) {
  NotesRead read;
  if (bytes.starts_with(UTF8_BOM)) bytes.remove_prefix(UTF8_BOM.size());
  while (!bytes.empty()) {
    // A last line without its line end is read all the same: an editor may save so.
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    Note note;
    if (!parse_note(line, note)) {
      read.not_understood.emplace_back(line);
    } else {
      // The text is never empty here, since parse_note refuses that, so a line can add or replace
      // a note but not erase one.
      set_note(read, note.own, note.opponent, std::move(note.text));
    }
  }
  return read;
}

// Relies on the order set_note keeps and does not sort. Lines not understood go out unescaped, so
// the next reading finds them unchanged.
std::string format_notes(const NotesRead& read) {
  std::string out(NOTES_HEADER);
  for (const Note& note : read.notes) {
    out += note.own == Own::all ? ANY_OWN_LETTER : letter_of(note.own);
    out += '\t';
    out += letter_of(note.opponent);
    out += '\t';
    out += escaped(note.text);
    out += '\n';
  }
  for (const std::string& line : read.not_understood) {
    out += line;
    out += '\n';
  }
  return out;
}

LogStatus read_notes(const std::string& path, NotesRead& read) {
  // Emptied first, so that a failed read leaves no notes from an earlier call.
  read = {};
  std::string bytes;
  if (const LogStatus status = read_file_beside(path, bytes); !status) return status;
  read = parse_notes(bytes);
  return LOG_OK;
}

// An exact match only: Own::all is not a fallback for a character. The pointer goes into
// read.notes, so a later set_note may invalidate it.
const Note* find_note(const NotesRead& read, Own own, Opponent opponent) {
  for (const Note& note : read.notes) {
    if (note.own == own && note.opponent == opponent) return &note;
  }
  return nullptr;
}

bool set_note(NotesRead& read, Own own, Opponent opponent, std::string text) {
  // The first note not before the pairing is either the pairing's own or the place where a new one
  // keeps the order.
  const auto at = std::find_if(read.notes.begin(), read.notes.end(),
                               [&](const Note& n) { return !before(n, own, opponent); });
  const bool there = at != read.notes.end() && at->own == own && at->opponent == opponent;
  if (text.empty()) {
    if (!there) return false;
    read.notes.erase(at);
    return true;
  }
  if (there) {
    // False for the same text lets change_note skip the write.
    if (at->text == text) return false;
    at->text = std::move(text);
    return true;
  }
  read.notes.insert(at, {own, opponent, std::move(text)});
  return true;
}

LogStatus write_notes(const std::string& path, const NotesRead& read) {
  return replace_file(path.c_str(), ReplaceRule::regular_only, format_notes(read));
}

// Opens and locks the log, then reads, changes and replaces the notes. Reading has to come after
// locking: two copies that both read first would each write back notes without the other's change.
NoteChange change_note(const std::string& log_path, Own own, Opponent opponent, std::string text,
                       const LockWait& wait) {
  NoteChange change;
  const std::string path = notes_path(log_path);
  // Replacing the notes would otherwise overwrite the recorded matches.
  if (same_file(path.c_str(), log_path.c_str())) {
    change.step = NoteStep::on_log;
    change.status = {LogFailure::refused, 0};
    return change;
  }
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, log_path, false); !opened) {
    change.step = NoteStep::log;
    change.status = opened;
    return change;
  }
  Locked locked = Locked::no_file;
  // With no log, or one that cannot be written, the change goes ahead without a lock.
  if (file.present && file.writable) {
    const LogResult<Locked> taken = lock_at_path(file, wait);
    if (taken.status.failure == LogFailure::busy) {
      change.step = NoteStep::log;
      change.status = taken.status;
      return change;
    }
    locked = taken.value;
  }
  NotesRead notes;
  // A failed read ends the change before any write; going on with the emptied notes would replace
  // the file with this one note.
  if (const LogStatus read = read_notes(path, notes); !read) {
    change.step = NoteStep::read;
    change.status = read;
  } else if (set_note(notes, own, opponent, std::move(text))) {
    change.status = write_notes(path, notes);
    change.changed = change.status.ok();
    if (!change.changed) change.step = NoteStep::write;
  }
  // Released only after the replacement, and only if it was taken.
  if (locked == Locked::yes) file_unlock(file.handle);
  return change;
}

// Drops a CR before LF and turns any other into LF: "a\r\nb\rc" becomes "a\nb\nc".
std::string note_as_kept(std::string_view typed) {
  std::string out;
  out.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] != '\r') {
      out += typed[i];
    } else if (i + 1 >= typed.size() || typed[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

NoteFault note_fault(std::string_view text) {
  if (text.empty()) return NoteFault::empty;
  // A tab is kept, written as "\t"; the rule for the rest is every written text's.
  std::string tabs_aside(text);
  // One byte for one byte, so the length being checked stays the same.
  std::replace(tabs_aside.begin(), tabs_aside.end(), '\t', ' ');
  switch (written_text_fault(tabs_aside, NOTE_MOST, true)) {
    case WrittenTextFault::none:
      return NoteFault::none;
    case WrittenTextFault::not_utf8:
      return NoteFault::not_utf8;
    case WrittenTextFault::too_long:
      return NoteFault::too_long;
    case WrittenTextFault::control:
      return NoteFault::control;
  }
  return NoteFault::control;
}
