#include "app/record_commands.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_end.h"
#include "app/console.h"
#include "app/console_setup.h"
#include "app/output.h"
#include "forms/notes_text.h"
#include "log/facts.h"
#include "log/notes.h"
#include "log/record_match.h"
#include "log/undo.h"
#include "words/texts.h"

namespace {

bool confirmed(const LastMatch& last) {
  print(last.line);
  print(UNDO_ASK);
  const int answer = read_choice();
  return answer == 'y' || answer == 'Y';
}

}  // namespace

int record(const Command& command) {
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, command.log_path, true); !opened) {
    return open_failed(command, file, opened);
  }
  const RecordedMatch match =
      record_match(file, command.own, command.opponent, command.outcome, {}, command.record_vs);
  close_score_file(file);
  if (!match.status) return fail(command, WRITE_FAILED, match.status);
  // The match is stored, so the command did what it was asked: a tool that retried on a
  // failure would record it twice. The lost date is said of the file that could not keep it.
  if (!match.facts) {
    say_of_log(facts_path(command.log_path),
               command.record_vs.empty() ? DATE_NOT_KEPT : RIVAL_NOT_KEPT, match.facts);
  }
  print(match.line);
  return done_but_not_shown(command, RECORDED_NOT_SHOWN);
}

int undo(const Command& command) {
  ScoreFile file;
  if (const LogStatus opened = open_score_file(file, command.log_path, false); !opened) {
    return open_failed(command, file, opened);
  }
  LastMatch last;
  const LogResult<LastLine> found = last_match(file, last);
  if (!found) return fail(command, READ_FAILED, found.status);
  switch (*found) {
    case LastLine::match:
      break;
    case LastLine::empty:
      return fail(command, UNDO_EMPTY);
    case LastLine::not_a_match:
      return fail(command, UNDO_NOT_MATCH);
    case LastLine::hidden:
      return fail(command, UNDO_HIDDEN);
  }
  if (!command.yes) {
    if (!input_is_terminal()) return fail(command, UNDO_NO_TERMINAL);
    if (!confirmed(last)) {
      print(UNDO_KEPT);
      return EXIT_FAILED;
    }
  }
  // Asked without the lock, so that a player slow to answer holds up no recording; the removal
  // checks under the lock that the line shown is still the last one.
  const LogResult<Removal> removal = remove_last_match(file, last);
  const LogStatus& why = removal.status;
  switch (*removal) {
    case Removal::removed:
      if (!why) return fail(command, UNDO_UNSURE, why);
      print(UNDO_DONE);
      print(last.line);
      return done_but_not_shown(command, UNDONE_NOT_SHOWN);
    case Removal::changed:
      return fail(command, UNDO_CHANGED);
    case Removal::missing:
      return fail(command, UNDO_LOG_GONE);
    case Removal::read_only:
      return fail(command, UNDO_READ_ONLY);
    case Removal::kept:
      // Never busy here: the command line waits for the lock as long as it takes.
      if (why.failure == LogFailure::read) return fail(command, READ_FAILED, why);
      if (why.failure == LogFailure::sync) return fail(command, UNDO_NOT_DURABLE, why);
      return fail(command, UNDO_NOT_CUT, why);
  }
  return fail(command, UNDO_NOT_CUT);
}

// The dates beside the log against its lines: how many lines are dated, how many dates match no
// line; with --fix, the facts file rewritten as they align, under the log's lock, so that no
// record appended meanwhile is lost to the replace.
int check(const Command& command) {
  ScoreFile file;
  if (const auto failed = open_for_reading(command, file)) return *failed;
  const std::string path = facts_path(command.log_path);
  const Locked locked = command.fix && file.writable ? *lock_at_path(file) : Locked::no_file;
  const auto unlock = [&] {
    if (locked == Locked::yes) file_unlock(file.handle);
  };
  std::vector<std::uint32_t> prints;
  if (const LogStatus read = log_fingerprints(file, prints); !read) {
    unlock();
    return fail(command, READ_FAILED, read);
  }
  FactsRead facts;
  if (const LogStatus read = read_facts(path, facts); !read) {
    unlock();
    say_of_log(path, FACTS_UNREADABLE, read);
    return EXIT_FAILED;
  }
  const auto dating = align_facts(prints, facts.records);
  const auto dated = static_cast<std::size_t>(
      std::count_if(dating.begin(), dating.end(), [](const auto& d) { return d.has_value(); }));
  const auto count = [](std::size_t n) { return std::to_string(n); };
  print(CHECK_DATED);
  print(count(dated) + std::string(CHECK_ALL_BEFORE) + count(dating.size()));
  print(CHECK_ALL_AFTER);
  print(CHECK_UNMATCHED);
  print(count(facts.records.size() - dated) + "\n");
  if (facts.not_understood > 0) {
    print(CHECK_NOT_UNDERSTOOD);
    print(count(static_cast<std::size_t>(facts.not_understood)) + "\n");
  }
  if (command.fix) {
    const LogStatus replaced =
        replace_file(path.c_str(), ReplaceRule::regular_only, aligned_facts(facts, dating));
    unlock();
    if (!replaced) {
      say_of_log(path, CHECK_NOT_FIXED, replaced);
      return EXIT_FAILED;
    }
    print(CHECK_FIXED);
  }
  return shown();
}

// The notes per matchup: the list, one pairing's text, or a pairing's note set or taken away.
// A change reads the file and replaces it whole under the log's lock, as check --fix does, so
// that two changes at once (the app's and the command line's) cannot lose one of them.
int note(const Command& command) {
  const std::string path = notes_path(command.log_path);
  NotesRead notes;
  if (command.note_operands < 3 && !command.clear) {
    if (const LogStatus read = read_notes(path, notes); !read) {
      say_of_log(path, NOTES_UNREADABLE, read);
      return EXIT_FAILED;
    }
    if (command.note_operands == 0) {
      Output out;
      if (!open_output(command, out)) return output_cut(command, out);
      return finish(command, out, output_pieces(out, notes_text(notes)));
    }
    if (const Note* kept = find_note(notes, command.own, command.opponent)) {
      print_typed(kept->text + "\n");
    }
    return shown();
  }
  const NoteChange change =
      change_note(command.log_path, command.own, command.opponent, command.note_text);
  switch (change.step) {
    case NoteStep::done:
      break;
    case NoteStep::on_log:
      say_of_log(path, NOTES_ON_LOG);
      return EXIT_FAILED;
    case NoteStep::log:
      return fail(command, OPEN_FAILED, change.status);
    case NoteStep::read:
      say_of_log(path, NOTES_UNREADABLE, change.status);
      return EXIT_FAILED;
    case NoteStep::write:
      say_of_log(path, NOTES_NOT_WRITTEN, change.status);
      return EXIT_FAILED;
  }
  const bool changed = change.changed;
  print(command.clear ? (changed ? NOTE_CLEARED : NOTE_NOT_THERE) : NOTE_SAVED);
  print(pairing_words(command.own, command.opponent) + "\n");
  return shown();
}
