#include "app/commands.h"

#include "app/arguments.h"
#include "app/command_end.h"
#include "app/completions.h"
#include "app/console.h"
#include "app/console_setup.h"
#include "app/main_menu.h"
#include "app/output.h"
#include "app/read_commands.h"
#include "app/record_commands.h"
#include "app/serve_command.h"
#include "words/texts.h"

namespace {

int help() {
  print(HELP);
  return shown();
}

int version() {
  print("matchup " MATCHUP_VERSION "\n");
  return shown();
}

}  // namespace

int run_command(const Command& command) {
  // Checked before anything is read or written: output into the log would overwrite its matches
  // (-o) or be read back as lines of it (standard output appended to it). The menus stay as
  // they have always been.
  if (command.kind != CommandKind::menus && output_is_log(command)) {
    if (command.output_path.empty()) {
      print_error_typed(command.log_path);
      print_error(": ");
      print_error(OUTPUT_INTO_LOG);
    } else {
      print_error_typed(command.output_path);
      print_error(": ");
      print_error(OUTPUT_IS_LOG);
    }
    return EXIT_USAGE;
  }
  switch (command.kind) {
    case CommandKind::help:
      return help();
    case CommandKind::version:
      return version();
    case CommandKind::menus:
      return run_main_menu(command.log_path);
    case CommandKind::completions:
      print_bytes(completion_script(command.shell));
      return shown();
    case CommandKind::record:
      return record(command);
    case CommandKind::undo:
      return undo(command);
    case CommandKind::report:
      return report(command);
    case CommandKind::matrix:
      return matrix(command);
    case CommandKind::export_matches:
      return export_matches(command);
    case CommandKind::html:
      return html(command);
    case CommandKind::serve:
      return serve(command);
    case CommandKind::check:
      return check(command);
    case CommandKind::note:
      return note(command);
  }
  return EXIT_USAGE;
}

int run_command_line(std::span<const std::string_view> args) {
  const std::string named = environment_value("MATCHUP_LOG");
  const ParsedCommand parsed =
      parse_command_line(args, named.empty() ? std::string_view(SCORE_FILE_NAME) : named);
  // The menus keep their own rule for where their bytes go; the error of a command line that
  // meant them is still the command line's.
  decide_console_encoding(parsed.ok && parsed.command.kind == CommandKind::menus
                              ? ConsoleUse::menus
                              : ConsoleUse::command_line);
  if (!parsed.ok) {
    print_error(parsed.error);
    print_error_typed(parsed.argument);
    print_error("\n");
    if (!parsed.suggestion.empty()) {
      print_error(DID_YOU_MEAN);
      print_error(parsed.suggestion);
      print_error("\n");
    }
    print_error(SEE_HELP);
    flush_console();
    hold_console_before_exit();
    return EXIT_USAGE;
  }
  if (parsed.command.kind != CommandKind::menus) report_closed_pipes();
  const int status = run_command(parsed.command);
  flush_console();
  // A command started from a shortcut or a double-click has a window that closes with it: the
  // error would be gone before it could be read. The menus wait on their own.
  if (status != EXIT_DONE && parsed.command.kind != CommandKind::menus) {
    hold_console_before_exit();
  }
  return status;
}
