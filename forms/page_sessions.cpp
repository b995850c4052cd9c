/*
 * Appends the sessions as an HTML table, newest at the top, followed by counts of what the table
 * leaves out. Rows are read from the end of `f.sessions`, so that list must run from oldest to
 * newest. Session text passes through `cell`, which escapes it, while the headings and notes are
 * written as they stand.
 */
#include "forms/page_sessions.h"

#include "forms/interval_text.h"
#include "forms/svg.h"
#include "forms/tally_text.h"
#include "stats/interval.h"
#include "words/report_words.h"

namespace {

// "2026-12-25T16:45:03+09:00" as "2026-12-25 16:45": the time the player saw where it was
// recorded, to the minute.
std::string start_text(std::string_view time) {
  std::string shown(time.substr(0, 16));
  // The length test comes first because a shorter time text has no character 10 to read.
  if (shown.size() > 10 && shown[10] == 'T') shown[10] = ' ';
  return shown;
}

void cell(std::string& out, std::string_view text) {
  out += "<td>";
  svg::append_escaped(out, text);
  out += "</td>";
}

}  // namespace

void page_sessions(std::string& out, const DatedFigures& f) {
  if (f.sessions.empty()) {
    out += "<p class=\"no-dates\">";
    out += PAGE_NO_DATES;
    out += "</p>\n";
  } else {
    out += "<table class=\"sessions\">\n<thead><tr>";
    for (const std::string_view head :
         {PAGE_SESSION_NUMBER, PAGE_SESSION_START, PAGE_SESSION_MATCHES, PAGE_SESSION_RECORD,
          PAGE_SESSION_RATE, PAGE_SESSION_INTERVAL}) {
      out += "<th>";
      out += head;
      out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
    const std::size_t count = f.sessions.size();
    const std::size_t shown = std::min(count, SESSIONS_SHOWN);
    for (std::size_t row = 1; row <= shown; ++row) {
      // Counting rows from 1 keeps the unsigned index in range: of 25 sessions, row 1 reads index
      // 24 and row 20 index 5.
      const SessionTally& s = f.sessions[count - row];
      const Tally& t = s.tally;
      const std::string start = fact_time_text(s.start);
      // The attribute keeps the full time, seconds and offset included; the visible cell is cut to
      // the minute.
      out += "<tr data-session=\"" + std::to_string(s.number) + "\" data-start=\"";
      svg::append_escaped(out, start);
      out += "\">";
      cell(out, std::to_string(s.number));
      cell(out, start_text(start));
      cell(out, std::to_string(t.matches()));
      cell(out, tally_counts(t));
      // Without matches there is no rate to compute; two dashes keep the row at six columns.
      if (t.matches() > 0) {
        const Interval i = wilson_interval(t.wins, t.losses);
        cell(out, tally_percent(t));
        cell(out, format_low(i) + "–" + format_high(i) + "%");
      } else {
        cell(out, "-");
        cell(out, "-");
      }
      out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
    if (count > shown) {
      out += "<p class=\"earlier\">";
      out += PAGE_SESSIONS_EARLIER;
      out += std::to_string(count - shown);
      out += "</p>\n";
    }
  }
  // Outside the branch above, so undated matches are reported even when there is no session to
  // list.
  if (f.undated > 0) {
    out += "<p class=\"undated\">";
    out += PAGE_UNDATED;
    out += std::to_string(f.undated);
    out += "</p>\n";
  }
}
