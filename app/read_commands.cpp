#include "app/read_commands.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "app/command_end.h"
#include "app/console.h"
#include "app/console_setup.h"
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
#include "log/notes.h"
#include "words/texts.h"

namespace {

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
  chosen = std::make_unique<Chosen>();
  if (const LogStatus read =
          choose_lines(file, command.selection, command.window, std::time(nullptr), *chosen);
      !read) {
    say_of_log(facts_path(command.log_path), FACTS_UNREADABLE, read);
    return EXIT_FAILED;
  }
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

}  // namespace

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
  // Every record carries its date and rival: the facts file is read whenever there is one, beside
  // the lines as they go out, or whole first where lines are chosen by their facts.
  LineDates dates;
  Chosen chosen;
  FactsInOrder in_order;
  ExportFacts facts;
  if (command.selection.any()) {
    if (const auto failed = read_dates(command, file, dates)) return *failed;
    facts.dates = &dates;
    choose_lines(dates, command.selection, command.window, std::time(nullptr), chosen);
    facts.choice = &chosen.lines;
  } else if (facts_file_there(file)) {
    if (const LogStatus opened = open_facts_in_order(file, in_order); !opened) {
      say_of_log(facts_path(command.log_path), FACTS_UNREADABLE, opened);
      return EXIT_FAILED;
    }
    facts.in_order = &in_order;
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
