#include "serve/overlay_figures.h"

#include <algorithm>
#include <memory>

#include "forms/percentage.h"
#include "forms/report_json.h"
#include "log/line_reader.h"
#include "stats/report.h"

// The tallies and runs are the live report's; the form and the latest opponent are counted
// here, over the window's lines from the oldest kept, since the report keeps the form of every
// opponent together. Only a window older than the lines kept, holding too few of the
// selection's matches in them, is read from the log, as the report of such a window is.

namespace {

// Takes in one line of the window, in log order; of a window chosen by date, only its lines.
void take_line(OverlayFigures& figures, const OverlaySelection& selection, const LineSet* chosen,
               std::int64_t line, const LineFields& fields) {
  if (chosen && !chosen->has(line)) return;
  if (!is_match(fields)) return;
  if (selection.own != Own::all && fields.own != selection.own) return;
  figures.latest_opponent = fields.opponent;
  if (selection.opponent != Opponent::no_name && fields.opponent != selection.opponent) return;
  add_to_form(figures.form, fields.outcome == Outcome::win);
}

// The window's first line, by its position in the log.
std::int64_t first_line(const LiveFigures& live, const DatedWindows& dated, LiveWindow window) {
  switch (window.span) {
    case LiveSpan::whole:
      break;
    case LiveSpan::session:
    case LiveSpan::today: {
      const LineChoice& lines = dated_window(dated, window.span).chosen.lines;
      return lines.count > 0 ? lines.first : live.lines + 1;
    }
    case LiveSpan::latest:
      return std::max<std::int64_t>(1, live.lines - window.latest + 1);
  }
  return 1;
}

// The window as the reader takes it, as the report's reading of it takes it: of a window chosen
// by date, the run of lines from its first.
LogWindow log_window(const LiveFigures& live, const DatedWindows& dated, LiveWindow window) {
  switch (window.span) {
    case LiveSpan::whole:
      break;
    case LiveSpan::session:
    case LiveSpan::today:
      return LogWindow{std::nullopt, first_line(live, dated, window)};
    case LiveSpan::latest:
      return LogWindow{window.latest};
  }
  return LogWindow{};
}

void take_tally(Tally& tally, Runs& runs, const ReportFigures& report, Opponent opponent) {
  if (opponent == Opponent::no_name) {
    tally = report.total;
    runs = report.runs;
  } else {
    const OpponentFigures& against =
        report.against[static_cast<std::size_t>(roster_index(opponent))];
    tally = against.tally;
    runs = against.runs;
  }
}

// The form and the latest opponent, read from the log.
LogStatus read_form(const std::string& log_path, LogWindow window, const LineSet* chosen,
                    const OverlaySelection& selection, OverlayFigures& figures) {
  figures.form = {};
  figures.latest_opponent = Opponent::no_name;
  ScoreFile file;
  if (LogStatus opened = open_score_file(file, log_path, false); !opened) return opened;
  // A reader holds a block and a batch: too much for the stack of every platform.
  const auto reader = std::make_unique<LineReader>();
  if (LogStatus started = start_reading(*reader, file, window); !started) return started;
  for (LineBatch batch; read_batch(*reader, batch);) {
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      take_line(figures, selection, chosen, batch.first_line + static_cast<std::int64_t>(i),
                batch.lines[i]);
    }
  }
  return reading_status(*reader);
}

void append_name(std::string& out, CharacterCode auto code) {
  if (is_character(code)) {
    append_json_string(out,
                       roster_name(static_cast<std::size_t>(roster_index(code)), Encoding::utf8));
  } else {
    out += "null";
  }
}

// "wins": W, "losses": L, "rate": R, "run": {...} or null, without braces.
void append_tally(std::string& out, const Tally& tally, const Runs& runs) {
  out += "\"wins\": " + std::to_string(tally.wins) +
         ", \"losses\": " + std::to_string(tally.losses) + ", \"rate\": ";
  if (tally.matches()) {
    out += '"' + format_percentage(tally.wins, tally.losses) + '"';
  } else {
    out += "null";
  }
  out += ", \"run\": ";
  if (runs.current.length) {
    out += "{\"outcome\": \"";
    out += outcome_word(runs.current_won);
    out += "\", \"length\": " + std::to_string(runs.current.length) + "}";
  } else {
    out += "null";
  }
}

}  // namespace

LogStatus build_overlay_figures(const LiveFigures& live, const DatedWindows& dated,
                                const std::optional<LineFields>& pending,
                                const std::string& log_path, const OverlaySelection& selection,
                                OverlayFigures& figures) {
  figures = {};
  take_tally(figures.session_tally, figures.session_runs,
             selection_figures(dated.session.figures, selection.own), selection.opponent);
  const bool by_date = is_dated(selection.window.span);
  // A line without its line end has no date yet: no window chosen by date holds it.
  const std::optional<LineFields> open_line = by_date ? std::nullopt : pending;
  const LineSet* chosen =
      by_date ? &dated_window(dated, selection.window.span).chosen.lines.chosen : nullptr;
  if (by_date) {
    take_tally(figures.tally, figures.runs,
               selection_figures(dated_window(dated, selection.window.span).figures, selection.own),
               selection.opponent);
  } else if (const std::optional<ReportFigures> report =
                 live_report(live, selection.own, selection.window, pending)) {
    take_tally(figures.tally, figures.runs, *report, selection.opponent);
  } else {
    ScoreFile file;
    LogStatus read = open_score_file(file, log_path, false);
    const auto read_report = std::make_unique<ReportFigures>();
    if (read) {
      read = build_report_figures(file, selection.own, log_window(live, dated, selection.window),
                                  *read_report);
    }
    if (!read) return read;
    take_tally(figures.tally, figures.runs, *read_report, selection.opponent);
  }

  const std::int64_t first = first_line(live, dated, selection.window);
  const std::int64_t first_kept = live.lines - static_cast<std::int64_t>(live.recent_count) + 1;
  const std::int64_t from = std::max(first, first_kept);
  for (std::int64_t line = from; line <= live.lines; ++line) {
    const auto kept = static_cast<std::size_t>(line - first_kept);
    take_line(figures, selection, chosen, line,
              live.recent[(live.recent_start + kept) % RECENT_LINES]);
  }
  if (open_line) take_line(figures, selection, nullptr, live.lines + 1, *open_line);
  if (first < first_kept &&
      (figures.form.matches < selection.form || figures.latest_opponent == Opponent::no_name)) {
    return read_form(log_path, log_window(live, dated, selection.window), chosen, selection,
                     figures);
  }
  return LOG_OK;
}

std::string overlay_json(const OverlayFigures& figures, const OverlaySelection& selection) {
  std::string out = "{\"own\": ";
  if (selection.own == Own::all) {
    out += "\"all\"";
  } else {
    append_name(out, selection.own);
  }
  out += ", \"opponent\": ";
  append_name(out, selection.opponent);
  out += ", ";
  append_tally(out, figures.tally, figures.runs);
  out += ", \"form\": \"";
  const std::int64_t shown = std::min(figures.form.matches, selection.form);
  for (std::int64_t i = shown - 1; i >= 0; --i) out += (figures.form.outcomes >> i & 1) ? 'W' : 'L';
  out += "\", \"latest_opponent\": ";
  append_name(out, figures.latest_opponent);
  out += ", \"session\": {";
  append_tally(out, figures.session_tally, figures.session_runs);
  out += "}}\n";
  return out;
}
