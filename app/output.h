// Where a command's output goes: standard output, or the file -o names, which takes the earlier
// file's place whole or not at all. Every output is opened here, so that the one check that no
// output is the log itself holds for every command and every -o.
#pragma once

#include <string_view>

#include <optional>
#include <span>
#include <string>

#include "app/command_line.h"
#include "forms/notes_text.h"
#include "log/file.h"

struct Output {
  bool to_file = false;  ///< the file -o names; standard output otherwise
  OutputFile file;
};

/// True when what `command` writes would go into its own log: the file -o names (by any name
/// or link), or standard output redirected into the log.
bool output_is_log(const Command& command);

/// Opens the command's output; false when the -o file cannot be created.
bool open_output(const Command& command, Output& out);

/// Writes `bytes` as they are; false once a write has failed, after which nothing more goes out.
bool output_bytes(Output& out, std::string_view bytes);

/// Writes the program's Shift_JIS text, in the console's encoding on standard output; false as
/// for output_bytes.
bool output_text(Output& out, std::string_view shift_jis);

/// Writes a text form's pieces: the program's Shift_JIS as output_text writes it, what a player
/// wrote (UTF-8) in the console's encoding; false as for output_bytes.
/// Where `name` is given, the program's pieces go out as output_text_named writes them.
bool output_pieces(Output& out, std::span<const TextPiece> pieces,
                   const std::optional<std::string>& name = std::nullopt);

/// output_text of a text with the rival's name, kept in UTF-8, where NAME_MARK stands
/// (forms/window_words.h): the name goes out in the output's encoding.
bool output_text_named(Output& out, std::string_view shift_jis, std::string_view name);

/// Ends the output: standard output flushed, or the file synced and put in place. False when not
/// all of it got out; a file then leaves the earlier one as it was.
bool close_output(Output& out);

/// Ends an output that is not the whole of what it should be (the log could not be read): a
/// file does not take the earlier one's place.
void discard_output(Output& out);
