/*
 * Writes one set of rival figures as terminal text, CSV, JSON or a section of the page. The text
 * form is a list of pieces because its labels and numbers are Shift_JIS while the rivals' names
 * are UTF-8; a name's piece carries `true` to tell them apart. Text, JSON and page take their best
 * and worst from the same ranking, whose results are positions in `rivals`, so they must be read
 * against the figures they were computed from. The CSV has the rows alone.
 */
#include "forms/rival_report.h"

#include <utility>

#include "forms/interval_text.h"
#include "forms/page_standings.h"
#include "forms/percentage.h"
#include "forms/report_csv.h"
#include "forms/report_json.h"
#include "forms/svg.h"
#include "forms/tally_text.h"
#include "forms/text_columns.h"
#include "forms/window_words.h"
#include "words/report_words.h"

namespace {

constexpr std::size_t NAME_COLUMNS = 20;
constexpr std::size_t COUNT_WIDTH = 7;
constexpr std::size_t RATE_WIDTH = 9;
constexpr std::size_t INTERVAL_WIDTH = 14;

// The columns a UTF-8 name takes on a terminal: two for the wide characters of East Asian
// scripts (from U+1100 on, a reckoning that holds for kana, kanji, hangul and full-width
// forms), one for the rest.
std::size_t columns_of(std::string_view utf8) {
  // Counts characters by their lead bytes and adds one or two columns for each. "たろう" is nine
  // bytes with three leads of E3, so it takes 6 columns; "é" has the lead C3 and takes 1.
  std::size_t columns = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // Bytes of the form 10xxxxxx continue a character whose lead has already been counted.
    if ((byte & 0xc0) == 0x80) continue;
    // Lead bytes from E1 84 (U+1100) on begin a wide character.
    const bool wide = byte >= 0xe2 || (byte == 0xe1 && i + 1 < utf8.size() &&
                                       static_cast<unsigned char>(utf8[i + 1]) >= 0x84);
    columns += wide ? 2 : 1;
  }
  return columns;
}

// The figures of a row, in Shift_JIS, after its name.
std::string row_figures(const Tally& t) {
  std::string out;
  pad_left(out, std::to_string(t.wins), COUNT_WIDTH);
  pad_left(out, std::to_string(t.losses), COUNT_WIDTH);
  // A row without matches keeps its two zero counts and stops before the rate and the interval,
  // which have no value for it.
  if (t.matches() == 0) return out + '\n';
  pad_left(out, format_percentage(t.wins, t.losses) + "%", RATE_WIDTH);
  const Interval interval = wilson_interval(t.wins, t.losses);
  pad_left(out, format_low(interval) + "-" + format_high(interval), INTERVAL_WIDTH);
  out += '\n';
  return out;
}

void rival_row(std::vector<TextPiece>& pieces, const RivalRow& row) {
  pieces.push_back({row.name, true});
  const std::size_t columns = columns_of(row.name);
  // Bytes and columns differ in UTF-8, so the padding is reckoned from the columns: a name of 6
  // gets 14 spaces. A name of 20 or more still gets one space, which keeps it apart from the wins
  // though its row shifts to the right.
  pieces.push_back({std::string(columns < NAME_COLUMNS ? NAME_COLUMNS - columns : 1, ' ') +
                    row_figures(row.tally)});
}

// "得意 (5試合以上で勝ち越し、下限の高い順): たろう じろう".
void standing_line(std::vector<TextPiece>& pieces, std::string_view head, std::string_view rule,
                   const RivalFigures& f, const std::vector<std::size_t>& places) {
  // Appended piece by piece: gcc 12 takes `" " + std::string(...)` here for an overflow that
  // cannot happen, and the build treats its warnings as errors.
  std::string line(head);
  line += " (";
  // Shows the threshold as at least 1, while rival_standings passes the ranking the value as it
  // was given.
  line += std::to_string(std::max<std::int64_t>(f.least_matches, 1));
  line += rule;
  if (places.empty()) {
    line += ' ';
    line += TEXT_NONE;
  }
  // The opening words go out before the names because a piece holds a single encoding. The spaces
  // between the names and the final newline are Shift_JIS pieces for the same reason.
  pieces.push_back({std::move(line)});
  for (const std::size_t place : places) {
    pieces.push_back({" "});
    pieces.push_back({f.rivals[place].name, true});
  }
  pieces.push_back({"\n"});
}

// Writes one complete object without a comma or a line break, so that the lists of best and worst
// and the full list can each place it in their own layout.
void append_rival(std::string& out, const RivalRow& row) {
  out += "{\"rival\": ";
  append_json_string(out, row.name);
  out += ", ";
  append_json_counts(out, row.tally);
  out += '}';
}

// The places that come back are used as indices into f.rivals, so the tallies have to stand in the
// order of the rivals; sorting one without the other would put names beside the wrong figures.
Standings rival_standings(const RivalFigures& f) {
  const std::vector<Tally> tallies = rival_tallies(f);
  return rank_opponents(tallies, f.least_matches);
}

std::string own_words(Own selection, bool utf8) {
  // Own::all is a selection and not a character of the roster, so it is answered before
  // roster_index is asked.
  if (selection == Own::all) return std::string(utf8 ? TEXT_ALL.utf8 : TEXT_ALL.shift_jis);
  return std::string(roster_name(static_cast<std::size_t>(roster_index(selection)),
                                 utf8 ? Encoding::utf8 : Encoding::shift_jis));
}

}  // namespace

std::vector<TextPiece> rival_text(const RivalFigures& f) {
  std::vector<TextPiece> pieces;
  std::string head(REPORT_HEADER);
  head += own_words(f.selection, false);
  head += '\n';
  head += window_line(f.window, f.total.matches(), f.choice);
  std::string columns(TEXT_RIVAL);
  // Bytes serve as columns here because the heading is Shift_JIS; the rivals' names need
  // columns_of instead.
  columns.append(NAME_COLUMNS > columns.size() ? NAME_COLUMNS - columns.size() : 1, ' ');
  pad_left(columns, WIN, COUNT_WIDTH);
  pad_left(columns, TEXT_LOSSES, COUNT_WIDTH);
  pad_left(columns, REPORT_RATE, RATE_WIDTH);
  pad_left(columns, TEXT_INTERVAL, INTERVAL_WIDTH);
  pieces.push_back({head + columns + '\n'});
  for (const RivalRow& row : f.rivals) rival_row(pieces, row);
  std::string total;
  pad_right(total, TEXT_TOTAL, NAME_COLUMNS);
  pieces.push_back({total + row_figures(f.total)});
  pieces.push_back({std::string(TEXT_NO_RIVAL) + std::to_string(f.no_rival.matches()) +
                    std::string(WINDOW_MATCHES) + " (" + std::string(TEXT_UNDATED) +
                    std::to_string(f.undated) + std::string(WINDOW_MATCHES) + ")\n"});
  const Standings standings = rival_standings(f);
  standing_line(pieces, TEXT_BEST, TEXT_BEST_RULE, f, standings.best);
  standing_line(pieces, TEXT_WORST, TEXT_WORST_RULE, f, standings.worst);
  return pieces;
}

std::string rival_csv(const RivalFigures& f) {
  // The byte order mark comes first so that spreadsheet programs read the names as UTF-8.
  std::string out(UTF8_BOM);
  out += "rival,wins,losses,rate,low,high\n";
  for (const RivalRow& row : f.rivals) {
    append_csv_field(out, row.name);
    append_csv_counts(out, row.tally);
  }
  return out;
}

std::string rival_json(const RivalFigures& f) {
  std::string out;
  // The head leaves its object open with no comma after the last member, so each member added
  // below brings its own ",\n" in front.
  append_json_report_head(out, f.selection, f.window, f.total.matches(), f.choice);
  out += ",\n  \"by\": \"rival\",\n  \"total\": {";
  append_json_counts(out, f.total);
  out += "},\n  \"least_matches\": " + std::to_string(f.least_matches);
  const Standings standings = rival_standings(f);
  // Turns a place in the standings into that rival's object. It is a named local so that it
  // outlives both calls that are handed a reference to it.
  const auto rival = [&](std::string& list, std::size_t place) {
    append_rival(list, f.rivals[place]);
  };
  append_json_places(out, "best", standings.best, rival);
  append_json_places(out, "worst", standings.worst, rival);
  out += ",\n  \"rivals\": [";
  for (std::size_t i = 0; i < f.rivals.size(); ++i) {
    // The comma goes before every element but the first, so none trails after the last. An empty
    // list skips the loop and closes on the same line as "[]".
    out += i == 0 ? "\n    " : ",\n    ";
    append_rival(out, f.rivals[i]);
  }
  out += f.rivals.empty() ? "]" : "\n  ]";
  out += ",\n  \"no_rival\": {";
  append_json_counts(out, f.no_rival);
  // `undated` is a member of "no_rival" beside its counts; the first brace closes that object and
  // the second the document.
  out += ", \"undated\": " + std::to_string(f.undated) + "}\n}\n";
  return out;
}

void page_rivals(std::string& out, const RivalFigures& f) {
  out += "<section class=\"rivals\">\n<h2>";
  out += PAGE_RIVALS;
  out += ": ";
  svg::append_escaped(out, own_words(f.selection, true));
  out += "</h2>\n";
  const Standings standings = rival_standings(f);
  // The stated return types matter: with plain deduction the lambda would return a copy of the
  // string, and a view taken of that temporary would dangle.
  const auto name = [&](std::size_t place) -> std::string_view { return f.rivals[place].name; };
  const auto tally = [&](std::size_t place) -> const Tally& { return f.rivals[place].tally; };
  out += "<p class=\"standings\">";
  append_page_standing(out, "best", TEXT_BEST.utf8, standings.best, name, tally);
  out += PAGE_GAP;
  append_page_standing(out, "worst", TEXT_WORST.utf8, standings.worst, name, tally);
  out += "</p>\n<table>\n<thead><tr><th>";
  out += TEXT_RIVAL.utf8;
  out += "</th><th>";
  out += WIN.utf8;
  out += "</th><th>";
  out += TEXT_LOSSES.utf8;
  out += "</th><th>";
  out += TEXT_INTERVAL.utf8;
  out += "</th></tr></thead>\n<tbody>\n";
  for (const RivalRow& row : f.rivals) {
    out += "<tr><td>";
    // A player may have written "<" or "&" in the name, which would otherwise be read as markup.
    // The headings are the program's own words and go in as they are.
    svg::append_escaped(out, row.name);
    out += "</td><td>" + std::to_string(row.tally.wins) + "</td><td>" +
           std::to_string(row.tally.losses) + "</td><td>" + tally_rate_and_interval(row.tally) +
           "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n<p>";
  out += TEXT_NO_RIVAL.utf8;
  out += std::to_string(f.no_rival.matches());
  out += WINDOW_MATCHES.utf8;
  out += " (";
  out += TEXT_UNDATED.utf8;
  out += std::to_string(f.undated);
  out += WINDOW_MATCHES.utf8;
  out += ")</p>\n</section>\n";
}
