#include "app/command_end.h"

#include "app/console.h"
#include "base/shift_jis.h"
#include "base/utf8.h"
#include "words/texts.h"

// "<path>: <reason>", the path as it was typed.
void say_of_log(const std::string& log_path, std::string_view reason) {
  flush_console();
  print_error_typed(log_path);
  print_error(": ");
  print_error(reason);
}

// "<path>: <words> (<reason>)": the system's reason for a failure of the log (or of the file -o
// names), in ASCII, behind the words that end in a line end; the words alone where the system
// gave none.
void say_of_log(const std::string& log_path, std::string_view words, LogStatus why) {
  const std::string reason = system_reason(why.system_error);
  if (reason.empty() || !words.ends_with('\n')) return say_of_log(log_path, words);
  std::string said(words.substr(0, words.size() - 1));
  said += " (" + reason + ")\n";
  say_of_log(log_path, said);
}

int fail(const Command& command, std::string_view reason) {
  say_of_log(command.log_path, reason);
  return EXIT_FAILED;
}

int fail(const Command& command, std::string_view words, LogStatus why) {
  say_of_log(command.log_path, words, why);
  return EXIT_FAILED;
}

// Why the log could not be opened.
int open_failed(const Command& command, const ScoreFile& file, LogStatus why) {
  if (file.in_utf16) return fail(command, LOG_IN_UTF16);
  return fail(command, OPEN_FAILED, why);
}

// A command that only reads never creates the log, and says so when there is none: figures of
// an empty log from a hotkey started in the wrong folder would pass for the player's.
std::optional<int> open_for_reading(const Command& command, ScoreFile& file) {
  if (const LogStatus opened = open_score_file(file, command.log_path, false); !opened) {
    return open_failed(command, file, opened);
  }
  if (!file.present) return fail(command, NO_LOG);
  return std::nullopt;
}

// For what only shows a text: done once it is out.
int shown() {
  if (flush_console()) return EXIT_DONE;
  print_error(OUTPUT_CUT);
  return EXIT_FAILED;
}

// Done is done once the log holds it: a status that said otherwise would have a tool that retries
// on failure record the match twice, or undo twice. A line that could not be shown is noted.
int done_but_not_shown(const Command& command, std::string_view note) {
  if (flush_console()) return EXIT_DONE;
  print_error_typed(command.log_path);
  print_error(": ");
  print_error(note);
  return EXIT_DONE;
}

// What a command that writes an output does when the output was cut: says which, with the
// status of a failure. A file named with -o is then as it was before.
int output_cut(const Command& command, Output& out) {
  discard_output(out);
  if (out.to_file) {
    say_of_log(command.output_path, PAGE_NOT_WRITTEN, out.file.status);
  } else {
    print_error(OUTPUT_CUT);
  }
  return EXIT_FAILED;
}

// Ends the output: put in place whole, or said to be cut.
int finish(const Command& command, Output& out, bool written) {
  if (written && close_output(out)) return EXIT_DONE;
  return output_cut(command, out);
}

// The log's name for the page's title, in UTF-8: a path typed on a UTF-8 system as it is, one
// in the Windows code page through Shift_JIS.
std::string utf8_path(std::string_view path) {
  return is_valid_utf8(path) ? std::string(path) : utf8_from_shift_jis(path);
}
