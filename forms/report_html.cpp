// How the page is put together: a short style sheet, a summary of what to act on, then the SVG
// drawings and the table of sessions, each from a file of its own (page_chart, page_trend,
// page_days, page_sessions, page_bars) built on the elements of forms/svg. Every drawing is laid
// out on a fixed grid in SVG units and scales with the page through its viewBox, so the screen and
// an A4 sheet show the same picture at different sizes. Figures shown as text are the same strings
// the command line prints (forms/tally_text), and every label is real text, so the page can be
// searched. A log of any length draws at most a thousand points a series, so the page's size is
// bounded.
#include "forms/report_html.h"

#include <algorithm>

#include "forms/notes_text.h"
#include "forms/page_bars.h"
#include "forms/page_chart.h"
#include "forms/page_days.h"
#include "forms/page_sessions.h"
#include "forms/page_standings.h"
#include "forms/page_trend.h"
#include "forms/rival_report.h"
#include "forms/svg.h"
#include "forms/tally_text.h"
#include "forms/window_words.h"
#include "words/report_words.h"
#include "words/texts.h"

namespace {

// The summary ------------------------------------------------------------------------------

void summary(std::string& out, const PageFigures& f) {
  const Standings s = rank_opponents(f.against, f.least_matches);
  out += "<p class=\"standings\">";
  const auto name = [](std::size_t place) { return roster_name(place, Encoding::utf8); };
  const auto tally = [&](std::size_t place) -> const Tally& { return f.against[place]; };
  append_page_standing(out, "best", TEXT_BEST.utf8, s.best, name, tally);
  out += PAGE_GAP;
  append_page_standing(out, "worst", TEXT_WORST.utf8, s.worst, name, tally);
  out += PAGE_GAP;
  out += '(';
  out += std::to_string(std::max<std::int64_t>(f.least_matches, 1));
  out += PAGE_STANDINGS_RULE;
  out += ")</p>\n";
  const RecentForm form = page_form(f);
  out += "<p>";
  out += PAGE_FORM;
  out += "<span class=\"form\">";
  out += form.matches > 0 ? form_text(form, TEXT_WIN_MARK.utf8, TEXT_LOSS_MARK.utf8) : "-";
  out += "</span></p>\n";
}

// The style sheet, in the palette's colours.
std::string style() {
  std::string out;
  out += R"(<style>
body { font-family: sans-serif;
  color: )";
  out += INK_HEX;
  out += R"(; background: )";
  out += PAPER_HEX;
  out += R"(; margin: 0 auto; padding: 16px 20px; max-width: 960px; }
h1 { font-size: 20px; margin: 0 0 4px; }
h2 { font-size: 15px; margin: 18px 0 6px; }
p { font-size: 13px; margin: 2px 0; }
svg { display: block; width: 100%; height: auto; font-family: inherit; }
.key-win, .best { color: )";
  out += WIN_HEX;
  out += R"(; font-weight: bold; }
.key-loss, .worst { color: )";
  out += LOSS_HEX;
  out += R"(; font-weight: bold; }
.form { letter-spacing: 2px; }
table { border-collapse: collapse; font-size: 13px; }
dl { font-size: 13px; margin: 2px 0; } dt { font-weight: bold; }
dd { margin: 0 0 4px 1.5em; white-space: pre-wrap; }
th, td { padding: 2px 10px; text-align: right; }
th:first-child, td:first-child { text-align: left; }
.empty { font-size: 15px; margin: 24px 0; line-height: 1.6; }
table.sessions { border-collapse: collapse; font-size: 13px; }
.sessions th, .sessions td { padding: 2px 10px; text-align: right; border-bottom: 1px solid #e4e4e4; }
.sessions th:nth-child(2), .sessions td:nth-child(2) { text-align: left; }
@page { size: A4; margin: 10mm; }
@media print {
  body { padding: 0; max-width: none; }
  h1 { font-size: 15px; }
  h2 { font-size: 12px; margin: 6px 0 2px; }
  p { font-size: 10px; }
  section { break-inside: avoid; }
  /* The parts by date on a sheet of their own: the first holds the page as it always was. */
  #days { break-before: page; }
}
</style>
)";
  return out;
}

// The notes under the opponents they concern, for the selection: "魔理沙" over each of its notes,
// the own character's first, its lines kept.
void page_notes(std::string& out, const PageFigures& f, const NotesRead& notes) {
  std::string items;
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    const auto under =
        notes_under(notes, f.selection, Opponent{static_cast<char>(FIRST_CHARACTER + i)});
    if (under.empty()) continue;
    items += "<dt>";
    items += roster_name(i, Encoding::utf8);
    items += "</dt>\n";
    for (const Note* note : under) {
      items += "<dd>";
      if (note->own == Own::all && f.selection != Own::all) {
        items += TEXT_NOTE_ANY.utf8;
      }
      svg::append_escaped(items, note->text);
      items += "</dd>\n";
    }
  }
  if (items.empty()) return;
  out += "<section class=\"notes\">\n<h2>";
  out += PAGE_NOTES;
  out += "</h2>\n<dl>\n" + items + "</dl>\n</section>\n";
}

}  // namespace

std::string report_html(const PageFigures& f, std::string_view log_name, const RivalFigures* rivals,
                        const NotesRead* notes) {
  const bool one = f.selection != Own::all;
  const std::string who =
      one ? std::string(
                roster_name(static_cast<std::size_t>(roster_index(f.selection)), Encoding::utf8))
          : std::string(TEXT_ALL.utf8);
  std::string out;
  // Room for the page of a long log at once, rather than copied over as it grows.
  out.reserve(std::size_t{1} << 17);
  out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<title>";
  svg::append_escaped(out, who);
  out += PAGE_TITLE_OF;
  svg::append_escaped(out, window_words(f.window, true, f.choice));
  out += " — ";
  svg::append_escaped(out, log_name);
  out += "</title>\n";
  out += style();
  out += "</head>\n<body>\n<h1>";
  out += PAGE_HEADING;
  svg::append_escaped(out, log_name);
  out += "</h1>\n<p>";
  out += PAGE_COUNTED;
  out += "<span class=\"counted\">";
  svg::append_escaped(out, counted_words(f.window, f.total.matches(), true, f.choice));
  out += "</span>";
  out += PAGE_GAP;
  out += PAGE_OWN;
  svg::append_escaped(out, who);
  if (!one) out += PAGE_NO_OWN;
  out += "</p>\n";
  if (!f.dates_read) {
    // The figures are the log's all the same; only the parts by date are missing, and why.
    out += "<p class=\"no-dates\">";
    std::string said(FACTS_UNREADABLE.utf8.substr(0, FACTS_UNREADABLE.utf8.size() - 1));
    if (const std::string reason = system_reason(f.dates_read.system_error); !reason.empty()) {
      said += " (" + reason + ")";
    }
    svg::append_escaped(out, said);
    out += "</p>\n";
  }
  if (f.all.matches == 0) {
    out += "<p class=\"empty\">";
    out += PAGE_EMPTY;
    out += "</p>\n</body>\n</html>\n";
    return out;
  }
  out += "<p>";
  if (f.total.matches() > 0) {
    out += tally_counts(f.total) + "  " + tally_rate_and_interval(f.total);
  } else {
    out += PAGE_NO_MATCHES;
  }
  out += PAGE_GAP;
  out += "<span class=\"key-win\">";
  out += TEXT_LONGEST_WIN.utf8;
  out += ' ';
  out += std::to_string(f.runs.longest_win.length);
  out += "</span>";
  out += PAGE_GAP;
  out += "<span class=\"key-loss\">";
  out += TEXT_LONGEST_LOSS.utf8;
  out += ' ';
  out += std::to_string(f.runs.longest_loss.length);
  out += "</span></p>\n";
  summary(out, f);
  out += "<section>\n<h2>";
  out += PAGE_CHART_HEADING;
  out += "</h2>\n";
  page_chart(out, f.matrix, f.selection);
  out += "</section>\n<section>\n<h2>";
  out += PAGE_TREND;
  out += ": ";
  svg::append_escaped(out, who);
  out += "</h2>\n";
  page_trend(out, f);
  out += "</section>\n<section>\n<h2>";
  out += PAGE_BARS;
  out += ": ";
  svg::append_escaped(out, who);
  out += " (<span class=\"key-win\">";
  out += WIN.utf8;
  out += "</span>";
  out += PAGE_MIDDOT;
  out += "<span class=\"key-loss\">";
  out += LOSS.utf8;
  out += "</span>";
  out += PAGE_BARS_KEY;
  out += ')';
  out += "</h2>\n";
  page_bars(out, f.against);
  out += "</section>\n";
  // A log from before the dates, or kept without them, has the page it always had.
  if (!f.dated.days.empty() || !f.dated.sessions.empty()) {
    out += "<section id=\"days\">\n<h2>";
    out += page_days_heading(f.dated.days);
    out += ": ";
    svg::append_escaped(out, who);
    out += "</h2>\n";
    page_days(out, f.dated.days);
    out += "</section>\n<section id=\"sessions\">\n<h2>";
    out += PAGE_SESSIONS;
    out += ": ";
    svg::append_escaped(out, who);
    out += "</h2>\n";
    page_sessions(out, f.dated);
    out += "</section>\n";
  }
  if (notes) page_notes(out, f, *notes);
  if (rivals) page_rivals(out, *rivals);
  out += "</body>\n</html>\n";
  return out;
}
