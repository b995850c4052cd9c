// The notes per matchup: what a player wants to remember against an opponent, with one own
// character or whatever the own, kept in a file beside the log.
//
// For score.txt the file is score.notes.txt: the log's name with its extension replaced by
// ".notes.txt", as the facts file is named (log/facts.h). UTF-8, written with LF alone, the same
// bytes on every platform; LF or CR LF read, and a byte order mark before the first line
// skipped. The first line names the format, "# matchup notes 1"; a line starting with "#" is a
// comment. A note is one line of three fields separated by tabs:
//   the own character's letter, a to k, or "-" for the opponent whatever own;
//   the opponent's letter, a to k;
//   the text, in which a backslash is written "\\", a line end "\n" (a note may have several
//     lines) and a tab "\t"; any other backslash stands for itself.
// Notes are written in the order of their own character ("-" first), then of the opponent. Of
// two lines for one pairing the later counts. A line that is no note in this shape (a hand edit
// gone wrong) is kept as it is, behind the notes, whenever the file is written again. The file
// is replaced whole (replace_file), never written in place, so a crash leaves the earlier notes
// or the new ones.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_status.h"
#include "log/roster.h"
#include "log/score_file.h"

inline constexpr std::string_view NOTES_HEADER = "# matchup notes 1\n";

/// How a note for the opponent whatever own (Own::all) writes its own character in the file.
inline constexpr char ANY_OWN_LETTER = '-';

/// The most characters a note may have, its line ends counted.
inline constexpr std::size_t NOTE_MOST = 500;

/// The notes file's path for the log at `log_path`.
std::string notes_path(std::string_view log_path);

struct Note {
  Own own = Own::all;  ///< a character, or Own::all for the opponent whatever own
  Opponent opponent = Opponent{'a'};
  std::string text;  ///< UTF-8, LF between its lines
};

struct NotesRead {
  std::vector<Note> notes;                  ///< in the order they are written
  std::vector<std::string> not_understood;  ///< as they were, without their line ends
};

NotesRead parse_notes(std::string_view bytes);

/// The file's bytes for `read`: the header, the notes in order, the lines not understood.
std::string format_notes(const NotesRead& read);

/// Reads the notes file at `path`: a missing one holds none; a link, a folder or anything else
/// no regular file is refused (LogFailure::refused), and read as none.
LogStatus read_notes(const std::string& path, NotesRead& read);

/// The note for exactly this pairing; null when there is none.
const Note* find_note(const NotesRead& read, Own own, Opponent opponent);

/// Sets the note of a pairing, in its place in the order; an empty text takes it away. True when
/// that changed anything.
bool set_note(NotesRead& read, Own own, Opponent opponent, std::string text);

/// Replaces the notes file at `path` with `read`, through replace_file: a link, a folder or
/// another file that is no regular file by that name is refused and left as it is.
LogStatus write_notes(const std::string& path, const NotesRead& read);

/// Where change_note stopped.
enum class NoteStep {
  done,
  on_log,  ///< the notes file would be the log's own file: nothing read or written
  log,     ///< the log could not be opened, or its lock was not had in time (LogFailure::busy)
  read,    ///< the notes file could not be read, or is no regular file
  write,   ///< the notes file could not be replaced; it is as it was
};

struct NoteChange {
  NoteStep step = NoteStep::done;
  LogStatus status;      ///< what failed, with the system's reason
  bool changed = false;  ///< the file now holds what was asked, and did not before
};

/// Sets the note of a pairing in the notes file beside the log at `log_path`, or takes it away
/// with an empty text: read and replaced whole under the log's lock while there is a log to lock,
/// so that a change another copy of the program makes meanwhile is never lost. Nothing is
/// written when nothing changes.
NoteChange change_note(const std::string& log_path, Own own, Opponent opponent, std::string text,
                       const LockWait& wait = {});

enum class NoteFault {
  none,
  empty,
  not_utf8,
  too_long,  ///< more than NOTE_MOST characters
  control,   ///< a control character other than a line end or a tab (base/utf8.h)
};

/// A note as typed, its line ends made LF (CR LF and CR alike).
std::string note_as_kept(std::string_view typed);

/// Whether `text`, as note_as_kept gives it, may be kept as a note.
NoteFault note_fault(std::string_view text);
