/*
 * Sends each write to the file -o names or to standard output, by the to_file flag that
 * open_output sets first. Shift_JIS text, a player's own UTF-8 and raw bytes take separate paths,
 * since each needs a different conversion or none. After the writes, close_output commits the
 * file, while discard_output drops it.
 */
#include "app/output.h"

#include "app/console.h"
#include "app/console_setup.h"
#include "forms/window_words.h"

bool output_is_log(const Command& command) {
  const char* log = command.log_path.c_str();
  // With -o the functions here write nothing to standard output, so the named file alone is
  // compared.
  if (!command.output_path.empty()) return same_file(command.output_path.c_str(), log);
  // Appended to the log (`>> score.txt`), the output would read as lines of it: an echoed match
  // as a second match. A log that is not there yet cannot be where standard output goes.
  FileIdentity output;
  FileIdentity at_log;
  return file_identity(FileHandle{.fd = 1}, output) && path_identity(log, at_log) &&
         output == at_log;
}

bool open_output(const Command& command, Output& out) {
  out.to_file = !command.output_path.empty();
  return !out.to_file ||
         output_file_open(command.output_path.c_str(), ReplaceRule::as_named, out.file).ok();
}

bool output_bytes(Output& out, std::string_view bytes) {
  return out.to_file ? output_file_write(out.file, bytes).ok() : print_bytes(bytes);
}

bool output_text(Output& out, std::string_view shift_jis) {
  return out.to_file ? output_file_write(out.file, text_for_files(shift_jis)).ok()
                     : print(shift_jis);
}

bool output_pieces(Output& out, std::span<const TextPiece> pieces,
                   const std::optional<std::string>& name) {
  for (const TextPiece& piece : pieces) {
    if (!piece.written) {
      if (!(name ? output_text_named(out, piece.text, *name) : output_text(out, piece.text))) {
        return false;
      }
    } else if (out.to_file) {
      if (!output_file_write(out.file, typed_for_files(piece.text)).ok()) return false;
    } else if (!print_typed(piece.text)) {
      return false;
    }
  }
  return true;
}

bool output_text_named(Output& out, std::string_view shift_jis, std::string_view name) {
  // Each turn sends the text before a mark, then the name, and drops that text with its mark: for
  // a mark at index 5, bytes 0 to 4 go out and 6 are removed. Text with no mark skips the loop and
  // goes out whole below.
  for (std::size_t mark; (mark = shift_jis.find(NAME_MARK)) != std::string_view::npos;) {
    if (!output_text(out, shift_jis.substr(0, mark))) return false;
    if (out.to_file) {
      const std::string named = console_is_utf8() ? std::string(name) : shift_jis_from_utf8(name);
      if (!output_file_write(out.file, named)) return false;
    } else {
      print_typed(name);
    }
    shift_jis.remove_prefix(mark + 1);
  }
  return output_text(out, shift_jis);
}

bool close_output(Output& out) {
  return out.to_file ? output_file_commit(out.file).ok() : flush_console();
}

void discard_output(Output& out) {
  if (out.to_file) {
    output_file_discard(out.file);
  } else {
    // What was already printed cannot be taken back, so it is only flushed.
    flush_console();
  }
}
