#include "app/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/arguments.h"
#include "app/completions.h"
#include "app/console.h"
#include "app/console_setup.h"
#include "app/main_menu.h"
#include "app/output.h"
#include "base/number.h"
#include "forms/export.h"
#include "forms/matrix_text.h"
#include "forms/report_csv.h"
#include "forms/report_html.h"
#include "forms/report_json.h"
#include "forms/report_text.h"
#include "forms/rival_report.h"
#include "log/facts.h"
#include "log/line_dates.h"
#include "log/line_encoding.h"
#include "log/log_status.h"
#include "log/notes.h"
#include "log/record_match.h"
#include "log/undo.h"
#include "serve/server.h"
#include "words/texts.h"

namespace {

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

int help() {
  print(HELP);
  return shown();
}

int version() {
  print("matchup " MATCHUP_VERSION "\n");
  return shown();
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

bool confirmed(const LastMatch& last) {
  print(last.line);
  print(UNDO_ASK);
  const int answer = read_choice();
  return answer == 'y' || answer == 'Y';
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

// The facts beside the log read alongside it: said of the facts file when they cannot be.
std::optional<int> read_dates(const Command& command, const ScoreFile& file, LineDates& dates) {
  if (const LogStatus read = read_line_dates(file, dates); !read) {
    say_of_log(facts_path(command.log_path), FACTS_UNREADABLE, read);
    return EXIT_FAILED;
  }
  return std::nullopt;
}

// The lines the command chose by date, session or rival, where it chose any; none otherwise,
// when the facts file is not read at all.
std::optional<int> choose(const Command& command, const ScoreFile& file,
                          std::unique_ptr<Chosen>& chosen) {
  if (!command.selection.any()) return std::nullopt;
  LineDates dates;
  if (const auto failed = read_dates(command, file, dates)) return failed;
  chosen = std::make_unique<Chosen>();
  choose_lines(dates, command.selection, command.window, std::time(nullptr), *chosen);
  return std::nullopt;
}

// A text form, with the rival's name in the output's own encoding where the window line has it.
bool output_form_text(const Command& command, Output& out, std::string_view text) {
  if (!command.selection.rival) return output_text(out, text);
  return output_text_named(out, text, *command.selection.rival);
}

// The notes beside the log, for a form that shows them under their opponents; a notes file that
// cannot be read costs the figures nothing, and is said.
NotesRead notes_for_report(const Command& command) {
  NotesRead notes;
  const std::string path = notes_path(command.log_path);
  if (const LogStatus read = read_notes(path, notes); !read) {
    say_of_log(path, NOTES_UNREADABLE, read);
  }
  return notes;
}

// The figures per rival, from the facts file read alongside the log; the status to exit with
// where they cannot be had.
std::optional<int> read_rivals(const Command& command, const ScoreFile& file,
                               RivalFigures& figures) {
  LineDates dates;
  if (const auto failed = read_dates(command, file, dates)) return failed;
  std::unique_ptr<Chosen> chosen;
  if (command.selection.any()) {
    chosen = std::make_unique<Chosen>();
    choose_lines(dates, command.selection, command.window, std::time(nullptr), *chosen);
  }
  if (const LogStatus read =
          build_rival_figures(file, dates, command.own, command.window, figures, chosen.get());
      !read) {
    return fail(command, READ_FAILED, read);
  }
  figures.least_matches = command.least_matches;
  return std::nullopt;
}

int report_by_rival(const Command& command, const ScoreFile& file) {
  RivalFigures figures;
  if (const auto failed = read_rivals(command, file, figures)) return *failed;
  Output out;
  if (!open_output(command, out)) return output_cut(command, out);
  switch (command.form) {
    case OutputForm::text:
      return finish(command, out, output_pieces(out, rival_text(figures), command.selection.rival));
    case OutputForm::csv:
      return finish(command, out, output_bytes(out, rival_csv(figures)));
    case OutputForm::json:
      return finish(command, out, output_bytes(out, rival_json(figures)));
  }
  return EXIT_DONE;
}

int report(const Command& command) {
  ScoreFile file;
  ReportFigures figures;
  if (const auto failed = open_for_reading(command, file)) return *failed;
  if (command.by_rival) return report_by_rival(command, file);
  std::unique_ptr<Chosen> chosen;
  if (const auto failed = choose(command, file, chosen)) return *failed;
  if (const LogStatus read = build_report_figures(file, command.own, command.window, figures,
                                                  PART_BYTES, chosen.get());
      !read) {
    return fail(command, READ_FAILED, read);
  }
  figures.least_matches = command.least_matches;
  const NotesRead notes = command.form == OutputForm::csv ? NotesRead{} : notes_for_report(command);
  Output out;
  if (!open_output(command, out)) return output_cut(command, out);
  switch (command.form) {
    case OutputForm::text:
      return finish(command, out,
                    output_pieces(out, report_text(figures, notes), command.selection.rival));
    case OutputForm::csv:
      return finish(command, out, output_bytes(out, report_csv(figures)));
    case OutputForm::json:
      return finish(command, out, output_bytes(out, report_json(figures, notes)));
  }
  return EXIT_DONE;
}

// --color decides where it is given; otherwise NO_COLOR set and not empty turns colour off
// wherever the output goes, and a terminal that shows it gets it.
bool colour_wanted(const Command& command) {
  switch (command.colour) {
    case ColourChoice::always:
      return true;
    case ColourChoice::never:
      return false;
    case ColourChoice::automatic:
      break;
  }
  const char* no_colour = std::getenv("NO_COLOR");
  return !(no_colour && *no_colour) && output_shows_colour();
}

// The width the matrix is fitted to: COLUMNS where it is set to a number, as a shell sets it
// for what runs on its terminal and a player may set it for a pipe; else the terminal's own.
// None into a file or a pipe: the whole table, for whatever reads it there.
std::optional<int> matrix_width() {
  if (const char* columns = std::getenv("COLUMNS")) {
    if (const ReadNumber width = read_number(columns, 1, 99999)) {
      return static_cast<int>(width.value);
    }
  }
  return output_columns();
}

int matrix(const Command& command) {
  ScoreFile file;
  MatrixFigures figures;
  if (const auto failed = open_for_reading(command, file)) return *failed;
  std::unique_ptr<Chosen> chosen;
  if (const auto failed = choose(command, file, chosen)) return *failed;
  if (const LogStatus read = build_matrix_figures(file, command.window, figures, chosen.get());
      !read) {
    return fail(command, READ_FAILED, read);
  }
  Output out;
  if (!open_output(command, out)) return output_cut(command, out);
  switch (command.form) {
    case OutputForm::text:
      return finish(command, out,
                    output_form_text(command, out,
                                     matrix_text(figures, {colour_wanted(command), matrix_width(),
                                                           command.all})));
    case OutputForm::csv:
      return finish(command, out, output_bytes(out, matrix_csv(figures)));
    case OutputForm::json:
      return finish(command, out, output_bytes(out, matrix_json(figures)));
  }
  return EXIT_DONE;
}

int export_matches(const Command& command) {
  ScoreFile file;
  if (const auto failed = open_for_reading(command, file)) return *failed;
  // Every record carries its date and rival: the facts file is read whenever there is one.
  LineDates dates;
  Chosen chosen;
  ExportFacts facts;
  if (command.selection.any() || facts_file_there(file)) {
    if (const auto failed = read_dates(command, file, dates)) return *failed;
    facts.dates = &dates;
    if (command.selection.any()) {
      choose_lines(dates, command.selection, command.window, std::time(nullptr), chosen);
      facts.choice = &chosen.lines;
    }
  }
  Output out;
  if (!open_output(command, out)) return output_cut(command, out);
  const ExportForm form = command.form == OutputForm::json ? ExportForm::json : ExportForm::csv;
  const auto write = [&out](std::string_view piece) { return output_bytes(out, piece); };
  const LogStatus exported = export_log(file, command.window, form, write, PART_BYTES, facts);
  if (exported) return finish(command, out, true);
  if (exported.failure == LogFailure::read) {
    discard_output(out);
    return fail(command, READ_FAILED, exported);
  }
  return output_cut(command, out);
}

// The log's name for the page's title, in UTF-8: a path typed on a UTF-8 system as it is, one
// in the Windows code page through Shift_JIS.
std::string utf8_path(std::string_view path) {
  return is_valid_utf8(path) ? std::string(path) : utf8_from_shift_jis(path);
}

int html(const Command& command) {
  // 50 KB of markup on the screen helps no one; a pipe or a file takes it as before.
  if (command.output_path.empty() && stream_is_terminal(ConsoleStream::output)) {
    print_error(HTML_TO_TERMINAL);
    print_error("\n");
    return EXIT_USAGE;
  }
  ScoreFile file;
  if (const auto failed = open_for_reading(command, file)) return *failed;
  // Two trends of a thousand points each: too much for the stack of every platform.
  const auto figures = std::make_unique<PageFigures>();
  std::unique_ptr<Chosen> chosen;
  if (const auto failed = choose(command, file, chosen)) return *failed;
  if (const LogStatus read =
          build_page_figures(file, command.own, command.window, *figures, PART_BYTES, chosen.get());
      !read) {
    return fail(command, READ_FAILED, read);
  }
  figures->least_matches = command.least_matches;
  RivalFigures rivals;
  if (command.by_rival) {
    if (const auto failed = read_rivals(command, file, rivals)) return *failed;
  }
  const NotesRead notes = notes_for_report(command);
  const std::string page = report_html(*figures, utf8_path(command.log_path),
                                       command.by_rival ? &rivals : nullptr, &notes);
  Output out;
  if (!open_output(command, out)) return output_cut(command, out);
  return finish(command, out, output_bytes(out, page));
}

// The app's address goes out at once, on its own line, for a script or a person to pick up;
// the overlay's, which needs no secret, on the next, for the streaming program's browser source.
void print_address(std::string_view address) {
  print_bytes(address);
  print_bytes("\n");
  print(SERVE_OVERLAY_ADDRESS);
  print_bytes(address.substr(0, address.find("/?")));
  print_bytes("/overlay\n");
  print(SERVE_OVERLAY_CHOICES);
  print_bytes("\n");
  flush_console();
}

// The phone's address under the app's, and its QR code where the terminal can draw one: the
// half blocks are UTF-8 alone, which a Shift_JIS terminal would show as other characters.
void print_lan_ready(const LanReady& lan) {
  print(SERVE_LAN_ADDRESS);
  print_bytes(lan.url);
  print_bytes("\n");
  if (lan.chosen) {
    print(SERVE_LAN_CHOSEN);
    print_typed(lan.interface_name + " " + lan.address + "\n");
    if (!lan.others.empty()) {
      print(SERVE_LAN_OTHERS);
      std::string others;
      for (const InterfaceAddress& other : lan.others) {
        others += (others.empty() ? "" : ", ") + other.interface_name + " " + other.address;
      }
      print_typed(others + "\n");
    }
  }
  if (!lan.code) {
    print(SERVE_LAN_NO_CODE_LIBRARY);
    print_bytes(std::string(qr_library_missing()) + "\n");
  } else if (!console_is_utf8() && !console_takes_characters(ConsoleStream::output)) {
    print(SERVE_LAN_NO_CODE_CONSOLE);
  } else {
    print_bytes(qr_half_blocks(*lan.code));
  }
  flush_console();
}

// Every answer to another machine, on the player's console as it comes: who, what, and how it
// went; never the secret, which no path holds.
void print_lan_request(const LanRequest& request) {
  print_error("matchup: ");
  print_error(SERVE_LAN_REQUEST);
  print_error_typed(request.from + " " + request.method + " " + request.path + " " +
                    std::to_string(request.status) + "\n");
  std::fflush(stderr);
}

// What stands in the way of the text files, or that nothing does any more, on the player's
// console: "matchup: <words>: <path> (<the system's reason>)".
void print_files_told(const TextFilesWritten& written) {
  print_error("matchup: ");
  switch (written.fault) {
    case TextFilesFault::none:
      print_error(SERVE_FILES_AGAIN);
      break;
    case TextFilesFault::no_folder:
      print_error(SERVE_NO_FILES_FOLDER);
      break;
    case TextFilesFault::on_log:
      print_error(SERVE_FILES_ON_LOG);
      break;
    case TextFilesFault::not_regular:
      print_error(SERVE_FILE_NOT_REGULAR);
      break;
    case TextFilesFault::not_written:
      print_error(SERVE_NO_FILES);
      break;
  }
  const std::string reason = system_reason(written.status.system_error);
  print_error_typed(written.path + (reason.empty() ? "" : " (" + reason + ")") + "\n");
  // Said while the server runs on: the Windows C library keeps standard error into a pipe in
  // its buffer until the program ends.
  std::fflush(stderr);
}

// The server goes on when the log cannot be read; the player learns why on its console, in the
// words every command uses.
void print_log_failed(const std::string& log_path, const FollowResult& look) {
  if (look.in_utf16) return say_of_log(log_path, LOG_IN_UTF16);
  say_of_log(log_path, look.status.failure == LogFailure::open ? OPEN_FAILED : READ_FAILED,
             look.status);
}

// A secret made anew is said where it makes the earlier addresses stop working, or where the
// next start will not find it; the very first, with nothing kept before, goes unsaid.
void print_token_told(const KeptToken& token) {
  const TextForms* reason = nullptr;
  switch (token.kept) {
    case TokenKept::reused:
    case TokenKept::made:
      return;
    case TokenKept::renewed:
      print_error("matchup: ");
      print_error(SERVE_TOKEN_RENEWED);
      break;
    case TokenKept::untrusted:
      print_error("matchup: ");
      print_error(SERVE_TOKEN_UNTRUSTED);
      reason = token.invalid                                 ? &SERVE_TOKEN_INVALID
               : token.found == PrivateRead::others_may_read ? &SERVE_TOKEN_OTHERS
               : token.found == PrivateRead::not_regular     ? &SERVE_TOKEN_LINK
                                                             : &SERVE_TOKEN_UNREADABLE;
      break;
    case TokenKept::not_kept:
      print_error("matchup: ");
      print_error(SERVE_TOKEN_NOT_KEPT);
      break;
  }
  if (reason) {
    print_error_typed(token.path + " (");
    print_error(*reason);
    print_error_typed(")\n");
  } else if (const std::string why = system_reason(token.why.system_error); !why.empty()) {
    print_error_typed(token.path + " (" + why + ")\n");
  } else {
    print_error_typed(token.path + "\n");
  }
  std::fflush(stderr);
}

int serve(const Command& command) {
  ServeOptions options;
  options.log_path = command.log_path;
  options.log_name = utf8_path(command.log_path);
  options.port = command.port;
  options.open = command.open;
  options.new_token = command.new_token;
  options.files_dir = command.files_dir;
  if (!command.files_dir.empty()) {
    // The folder as the app shows it, in full, so that a streaming program is pointed at it
    // whichever folder serve was started in; as given where it cannot be made so.
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(command.files_dir, failed);
    options.files_name = utf8_path(failed ? command.files_dir : full.string());
  }
  options.lan = command.lan;
  options.lan_address = command.lan_address;
  options.lan_ready = print_lan_ready;
  options.lan_request = print_lan_request;
  options.files_told = print_files_told;
  options.log_failed = print_log_failed;
  options.token_told = print_token_told;
  // For the tests alone: with no doubt left after a change, a save the follower sees must show
  // in the file's identity, size or times.
  if (const std::string doubt = environment_value("MATCHUP_FOLLOW_DOUBT_MS"); !doubt.empty()) {
    if (const ReadNumber ms = read_number(doubt, 0, 60'000)) {
      options.follow_doubt = std::chrono::milliseconds(ms.value);
    }
  }
  const ServeEnded ended = serve_log(options, print_address);
  switch (ended.end) {
    case ServeEnd::stopped:
      return EXIT_DONE;
    case ServeEnd::no_secret:
      print_error("matchup: ");
      print_error(SERVE_NO_SECRET);
      return EXIT_FAILED;
    case ServeEnd::no_port:
      print_error("matchup: ");
      print_error(SERVE_NO_PORT);
      print_error_typed(std::to_string(command.port) + "\n");
      print_error("matchup: ");
      print_error(SERVE_OTHER_PORT);
      return EXIT_FAILED;
    case ServeEnd::unreadable:
      return fail(command, ended.why.failure == LogFailure::open ? OPEN_FAILED : READ_FAILED,
                  ended.why);
    case ServeEnd::no_files:  // told by print_files_told
    case ServeEnd::files_on_log:
      return EXIT_FAILED;
    case ServeEnd::not_built:
      print_error("matchup: ");
      print_error(SERVE_NOT_BUILT);
      return EXIT_FAILED;
    case ServeEnd::no_lan_address:
      print_error("matchup: ");
      print_error(SERVE_LAN_NONE);
      return EXIT_FAILED;
    case ServeEnd::bad_lan_address:
      print_error("matchup: ");
      print_error(SERVE_LAN_BAD_ADDRESS);
      print_error_typed(command.lan_address + "\n");
      return EXIT_FAILED;
    case ServeEnd::no_lan_port:
      print_error("matchup: ");
      print_error(SERVE_LAN_NO_PORT);
      print_error_typed((command.lan_address.empty() ? "" : command.lan_address + ":") +
                        std::to_string(command.port) + "\n");
      return EXIT_FAILED;
  }
  return EXIT_FAILED;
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
