// The command line beside the menus: the arguments parsed into one command, and the usage.
//
// Each command is one row of the table in command_line.cpp: its name, the options it takes, the
// output forms it offers and its default; adding a command is a new row, a new CommandKind and
// its function in the app's file for what it does (app/read_commands.cpp, record_commands.cpp or
// serve_command.cpp), called from app/commands.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/line_reader.h"
#include "log/roster.h"
#include "log/score_file.h"
#include "stats/selection.h"
#include "stats/standings.h"
#include "words/serve_words.h"

enum class CommandKind {
  help,
  version,
  menus,  ///< `--log PATH` alone: the menus on that log
  record,
  undo,
  report,
  matrix,
  export_matches,
  html,
  completions,
  serve,
  check,  ///< the facts file beside the log against the log's lines
  note,   ///< the notes per matchup: listed, one shown, set or cleared
};

enum class OutputForm { text, csv, json };

enum class ColourChoice { automatic, always, never };

enum class CompletionShell { bash, zsh, fish, powershell };

struct Command {
  CommandKind kind = CommandKind::help;
  std::string log_path = SCORE_FILE_NAME;  ///< MATCHUP_LOG where set, --log over both
  Own own = Own::all;  ///< record: the player's character; report: the selection
  Opponent opponent{'a'};
  Outcome outcome = Outcome::win;
  LogWindow window;  ///< the whole log unless --last, --from or --to
  /// report, matrix, export, html: the lines chosen by date, session or rival (--since, --until,
  /// --today, --week, --session, --gap, --rival); nothing chosen by default
  Selection selection;
  OutputForm form = OutputForm::text;
  bool yes = false;  ///< undo without asking
  bool fix = false;  ///< check: the facts file rewritten as aligned (--fix)
  /// report, html: the matches an opponent needs to be named best or worst (--min)
  std::int64_t least_matches = DEFAULT_LEAST_MATCHES;
  bool all = false;         ///< matrix: rows and columns without a match too (--all)
  std::string output_path;  ///< html: the file for the page; standard output when empty
  ColourChoice colour = ColourChoice::automatic;
  CompletionShell shell = CompletionShell::bash;
  unsigned short port = DEFAULT_PORT;  ///< serve: the loopback port, 0 for any free one
  bool open = false;                   ///< serve: open the app in the default browser
  bool new_token = false;              ///< serve: a new secret in place of the kept one
  std::string files_dir;               ///< serve: where the text files go; none when empty
  bool lan = false;                    ///< serve: listen on a network address too (--lan)
  std::string lan_address;             ///< serve: the address --lan gave; chosen when empty
  std::string record_vs;  ///< record: the rival's name (--vs), as rival_name_fault takes it
  bool by_rival = false;  ///< report: per rival rather than per opponent (--by rival)
  /// note: how many of own, opponent and text were given (0, 2 or 3): the list, one note, a new
  /// text. `own` is then a character or Own::all (typed "-"), `opponent` a character.
  std::size_t note_operands = 0;
  std::string note_text;  ///< note: the text as it is kept (note_as_kept)
  bool clear = false;     ///< note: the pairing's note taken away (--clear)
};

struct ParsedCommand {
  bool ok = false;
  Command command;
  /// When not ok: what was wrong, in Shift_JIS, without a line end; the argument at fault
  /// follows it, as it was typed, in `argument`.
  std::string error;
  std::string argument;
  /// A command name close to a mistyped one, for the message; empty when none is.
  std::string_view suggestion;
};

/// Parses the arguments after the program's name; none, or only --log, is the menus.
/// `default_log` is the log without --log (MATCHUP_LOG, or score.txt).
ParsedCommand parse_command_line(std::span<const std::string_view> args,
                                 std::string_view default_log = SCORE_FILE_NAME);

/// The command names, in the order help lists them, for the completions.
std::span<const std::string_view> command_names();

/// The options `command` takes, long and short, as they are typed; none for a word that is no
/// command. The completions are held against it.
std::vector<std::string_view> command_options(std::string_view command);
