// The command line beside the menus: the arguments parsed into one command, and the usage.
//
// Each command is one row of the table in command_line.cpp: its name, the options it takes, the
// output forms it offers and its default; adding a command is a new row, a new CommandKind and
// its function in app/commands.cpp.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "log/line_reader.h"
#include "log/roster.h"
#include "log/score_file.h"

enum class CommandKind { help, version, record, undo, report, matrix, export_matches, html, serve };

enum class OutputForm { text, csv, json };

struct Command {
  CommandKind kind = CommandKind::help;
  std::string log_path = SCORE_FILE_NAME;
  CharacterCode own = ALL_CHARACTERS;  ///< record: the player's character; report: the selection
  CharacterCode opponent = 'a';
  OutcomeCode outcome = WIN_CODE;
  LogWindow window;  ///< the whole log unless --last
  OutputForm form = OutputForm::text;
  bool yes = false;  ///< undo without asking
  std::string output_path;  ///< html: the file for the page; standard output when empty
  unsigned short port = 8932;  ///< serve: the loopback port, 0 for any free one
  bool open = false;           ///< serve: open the app in the default browser
  std::string files_dir;       ///< serve: where the text files go; none when empty
};

struct ParsedCommand {
  bool ok = false;
  Command command;
  /// When not ok: what was wrong, in Shift_JIS, without a line end, with the argument at fault
  /// as it was typed.
  std::string error;
};

/// Parses the arguments after the program's name; there must be at least one.
ParsedCommand parse_command_line(std::span<const std::string_view> args);

/// A character as typed: its letter, or its name in UTF-8 or Shift_JIS. NO_NAME for anything
/// else.
CharacterCode parse_character(std::string_view typed);
