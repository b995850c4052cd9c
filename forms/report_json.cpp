/*
 * Writes the report, the matrix and the exported matches as JSON by appending text to one string,
 * with no tree in between. The report and the matrix share the pieces for the window, the counts
 * and the strings; an exported match is put together from its number, its fields and its facts.
 * Most pieces bring their own leading comma and some leave an object open for the next, so the
 * order of the calls is what keeps the result valid. Names and free text pass through
 * append_json_string, and a value that is missing is usually written as null.
 */
#include "forms/report_json.h"

#include "forms/interval_text.h"
#include "forms/notes_text.h"
#include "forms/percentage.h"
#include "stats/standings.h"
#include "words/typed_dates.h"

namespace {

// Keeps a bound that was not set apart from one set to 0: the first gives null, the second 0.
std::string number_or_null(const std::optional<std::int64_t>& n) {
  return n ? std::to_string(*n) : "null";
}

}  // namespace

namespace {

// A line's own character or opponent: null where the line names none.
void append_character(std::string& out, CharacterCode auto code) {
  // Checked before the lookup, because the index is cast and used as a place in the roster with no
  // further test.
  if (!is_character(code)) {
    out += "null";
    return;
  }
  append_json_string(out,
                     roster_name(static_cast<std::size_t>(roster_index(code)), Encoding::utf8));
}

}  // namespace

void append_json_character(std::string& out, Own code) { append_character(out, code); }
void append_json_character(std::string& out, Opponent code) { append_character(out, code); }

namespace {

std::string date_or_null(const std::optional<CivilDate>& date) {
  if (!date) return "null";
  std::string text = "\"";
  text += date_text(*date);
  text += '"';
  return text;
}

// What was chosen by the facts beside the log, where anything was: the days, the session, the
// rival, the undated matches left out.
void append_choice(std::string& out, const ChoiceMade& choice) {
  // With nothing chosen the whole "chosen" member is left out rather than set to null, so a reader
  // has to test for the key.
  if (!choice.any()) return;
  const Selection& asked = choice.selection;
  // Indexed by the value of the span, so the entries must stand in the order of its enumerators,
  // and a new span needs an entry here or the read runs past the end. The quotes are part of the
  // entries because the first is the JSON literal null.
  static constexpr const char* SPANS[] = {"null", "\"days\"", "\"today\"", "\"week\""};
  out += ", \"chosen\": {\"span\": ";
  out += SPANS[static_cast<std::size_t>(asked.span)];
  out +=
      ", \"since\": " + date_or_null(choice.since) + ", \"until\": " + date_or_null(choice.until);
  out += ", \"session\": ";
  if (!asked.session) {
    out += "null";
  } else {
    // What was asked for and the number of sessions are written even if no session was found;
    // start, end and lines are then all null. The keys are the same in all three branches below,
    // so a reader can rely on them once "session" is an object.
    out += "{\"nth\": " + std::to_string(*asked.session) +
           ", \"gap\": " + std::to_string(asked.gap) +
           ", \"sessions\": " + std::to_string(choice.sessions);
    if (choice.session && choice.session->matches == 0) {
      // Begun by a mark, with no match yet: it starts at the mark, and holds no line.
      out += ", \"start\": \"" + fact_time_text(choice.session->start) +
             "\", \"end\": null, \"first_line\": null, \"last_line\": null";
    } else if (choice.session) {
      out += ", \"start\": \"" + fact_time_text(choice.session->start) + "\", \"end\": \"" +
             fact_time_text(choice.session->end) +
             "\", \"first_line\": " + std::to_string(choice.session->first_line) +
             ", \"last_line\": " + std::to_string(choice.session->last_line);
    } else {
      out += ", \"start\": null, \"end\": null, \"first_line\": null, \"last_line\": null";
    }
    out += "}";
  }
  out += ", \"rival\": ";
  if (asked.rival) {
    append_json_string(out, *asked.rival);
  } else {
    out += "null";
  }
  out += ", \"undated_left_out\": " + std::to_string(choice.undated_matches) + "}";
}

}  // namespace

// The window's lines and the matches counted in them, without braces, and what was chosen.
void append_json_window(std::string& out, const LogWindow& window, std::int64_t counted,
                        const ChoiceMade& choice) {
  // The bounds are given as they were asked for, next to the number of matches they led to. With
  // only the latest 2 asked for, this begins "last": 2, "from": null, "to": null.
  out += "\"last\": " + number_or_null(window.latest) +
         ", \"from\": " + number_or_null(window.from) + ", \"to\": " + number_or_null(window.to) +
         ", \"counted\": " + std::to_string(counted);
  append_choice(out, choice);
}

// "wins": W, "losses": L, "rate": R, without braces.
void append_json_counts(std::string& out, const Tally& t) {
  out += "\"wins\": " + std::to_string(t.wins) + ", \"losses\": " + std::to_string(t.losses) +
         ", \"rate\": ";
  // Without a match there is no rate to work out, so both members are null and the function
  // returns before any formatting. The keys remain, and so does the shape of the object.
  if (t.matches() == 0) {
    out += "null, \"interval\": null";
    return;
  }
  // The rate and both bounds are JSON strings, already formatted, not numbers.
  append_json_string(out, format_percentage(t.wins, t.losses));
  const Interval interval = wilson_interval(t.wins, t.losses);
  out += ", \"interval\": {\"low\": ";
  append_json_string(out, format_low(interval));
  out += ", \"high\": ";
  append_json_string(out, format_high(interval));
  out += '}';
}

namespace {

void append_run(std::string& out, const RunSpan& run) {
  // A run of length 0 ends at no line, so its last line is null whatever the field holds.
  out += "{\"length\": " + std::to_string(run.length) +
         ", \"last_line\": " + (run.length > 0 ? std::to_string(run.last) : "null") + "}";
}

void append_runs(std::string& out, const Runs& s) {
  out += "{\"current\": ";
  // Only the current run becomes null as a whole when there is none; the longest runs stay objects
  // with length 0. After two wins and a loss, the current run is a loss of length 1 and the
  // longest win has length 2.
  if (s.current.length == 0) {
    out += "null";
  } else {
    out += "{\"outcome\": \"";
    out += outcome_word(s.current_won);
    out += "\", \"length\": " + std::to_string(s.current.length) +
           ", \"last_line\": " + std::to_string(s.current.last) + "}";
  }
  out += ", \"longest_win\": ";
  append_run(out, s.longest_win);
  out += ", \"longest_loss\": ";
  append_run(out, s.longest_loss);
  out += '}';
}

// Begins with a comma, so another member must already stand before it. The key is written without
// escaping and has to be plain text.
void append_totals(std::string& out, std::string_view key, const TallyTable& totals) {
  out += ",\n  \"";
  out += key;
  out += "\": [";
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    out += i == 0 ? "\n    {\"character\": " : ",\n    {\"character\": ";
    append_json_string(out, roster_name(i, Encoding::utf8));
    out += ", ";
    append_json_counts(out, totals[i]);
    out += '}';
  }
  out += "\n  ]";
}

// "notes": [...] of the notes under the opponent at roster place `i`, behind ", "; nothing
// without one.
void append_notes(std::string& out, const ReportFigures& f, std::size_t i, const NotesRead& notes) {
  // Roster places follow the character codes in sequence, so place 0 is FIRST_CHARACTER. The sum
  // is an int and needs the cast back to char.
  const auto under =
      notes_under(notes, f.selection, Opponent{static_cast<char>(FIRST_CHARACTER + i)});
  if (under.empty()) return;
  out += ", \"notes\": [";
  for (std::size_t n = 0; n < under.size(); ++n) {
    out += n ? ", {\"own\": " : "{\"own\": ";
    append_json_character(out, under[n]->own);
    out += ", \"text\": ";
    append_json_string(out, under[n]->text);
    out += '}';
  }
  out += ']';
}

// {"opponent", "wins", "losses", "rate", "interval", "streaks"} and its notes, without a line
// end.
void append_opponent(std::string& out, const ReportFigures& f, std::size_t i,
                     const NotesRead& notes = {}) {
  out += "{\"opponent\": ";
  append_json_string(out, roster_name(i, Encoding::utf8));
  out += ", ";
  append_json_counts(out, f.against[i].tally);
  out += ", \"streaks\": ";
  append_runs(out, f.against[i].runs);
  append_notes(out, f, i, notes);
  out += '}';
}

}  // namespace

void append_json_places(std::string& out, std::string_view key,
                        const std::vector<std::size_t>& places,
                        function_ref<void(std::string&, std::size_t)> element) {
  // The elements are called only before this function returns, so a lambda that captures locals by
  // reference will do. The key is not escaped.
  out += ",\n  \"";
  out += key;
  out += "\": [";
  for (std::size_t i = 0; i < places.size(); ++i) {
    out += i == 0 ? "\n    " : ",\n    ";
    element(out, places[i]);
  }
  // An empty list closes on its own line as [], any other on a new line.
  out += places.empty() ? "]" : "\n  ]";
}

void append_json_string(std::string& out, std::string_view text) {
  constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    // Where char is signed, the bytes of a UTF-8 name are negative and would pass the test for
    // control characters below. As unsigned values they are 0x80 or more and are copied unchanged,
    // so the text must already be UTF-8.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += HEX[byte >> 4];
      out += HEX[byte & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
}

void append_json_report_head(std::string& out, Own selection, const LogWindow& window,
                             std::int64_t counted, const ChoiceMade& choice) {
  // Opens the report's object and leaves it open: the caller adds members that start with a comma
  // and writes the closing brace.
  out += "{\n  \"own\": ";
  // The selection of all characters gets a word of its own here, since it is no single character
  // with a roster name.
  if (selection == Own::all) {
    out += "\"all\"";
  } else {
    append_json_character(out, selection);
  }
  out += ",\n  ";
  append_json_window(out, window, counted, choice);
}

std::string report_json(const ReportFigures& f) { return report_json(f, NotesRead{}); }

std::string report_json(const ReportFigures& f, const NotesRead& notes) {
  std::string out;
  append_json_report_head(out, f.selection, f.window, f.total.matches(), f.choice);
  out += ",\n  \"total\": {";
  append_json_counts(out, f.total);
  out += "},\n  \"streaks\": ";
  append_runs(out, f.runs);
  out += ",\n  \"form\": \"" + form_text(f.form, "W", "L") + "\"";
  // The ranking yields roster places, not copies of the figures, so both lists below look up their
  // entries in the same report.
  const Standings standings = rank_opponents(opponent_tallies(f), f.least_matches);
  out += ",\n  \"least_matches\": " + std::to_string(f.least_matches);
  // No notes are passed on, so an opponent listed as best or worst carries its figures there and
  // its notes only under "opponents".
  const auto opponent = [&](std::string& list, std::size_t place) {
    append_opponent(list, f, place);
  };
  append_json_places(out, "best", standings.best, opponent);
  append_json_places(out, "worst", standings.worst, opponent);
  out += ",\n  \"opponents\": [";
  // Goes through the whole roster, so an opponent never met is listed too, with zero counts and a
  // null rate.
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    out += i == 0 ? "\n    " : ",\n    ";
    append_opponent(out, f, i, notes);
  }
  out += "\n  ]\n}\n";
  return out;
}

std::string matrix_json(const MatrixFigures& f) {
  std::string out = "{\n  ";
  // The window's members come without a leading comma, so they can directly follow the opening
  // brace.
  append_json_window(out, f.window, f.total.matches(), f.choice);
  out += ",\n  \"cells\": [";
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
      // Both indexes are unsigned, so their sum is 0 for the very first cell alone, the one that
      // takes no comma. The opponent changes fastest: a row of one own character is complete
      // before the next begins.
      out += own + opponent == 0 ? "\n    {\"own\": " : ",\n    {\"own\": ";
      append_json_string(out, roster_name(own, Encoding::utf8));
      out += ", \"opponent\": ";
      append_json_string(out, roster_name(opponent, Encoding::utf8));
      out += ", ";
      append_json_counts(out, f.cells[own][opponent]);
      out += '}';
    }
  }
  out += "\n  ]";
  append_totals(out, "own_totals", f.own_totals);
  append_totals(out, "opponent_totals", f.opponent_totals);
  out += ",\n  \"total\": {";
  append_json_counts(out, f.total);
  out += "}\n}\n";
  return out;
}

void append_export_json(std::string& out, bool first, std::int64_t number, const LineFields& fields,
                        const std::optional<FactTime>& date, std::string_view rival) {
  // The array's brackets are the caller's, who must pass `first` for the first record alone; a
  // second one would lack its comma. The brace opened here is closed by append_export_json_facts,
  // so the three parts must come in this order.
  out += first ? "\n  {\"number\": " : ",\n  {\"number\": ";
  out += std::to_string(number);
  append_export_json_fields(out, fields);
  append_export_json_facts(out, date, rival);
}

void append_export_json_facts(std::string& out, const std::optional<FactTime>& date,
                              std::string_view rival) {
  out += ", \"date\": ";
  if (date) {
    out += '"';
    out += fact_time_text(*date);
    out += '"';
  } else {
    out += "null";
  }
  out += ", \"rival\": ";
  // An empty name stands for no rival and becomes null, never an empty string.
  if (rival.empty()) {
    out += "null";
  } else {
    append_json_string(out, rival);
  }
  out += '}';
}

void append_export_json_fields(std::string& out, const LineFields& fields) {
  // Starts with a comma because the number comes before it, and leaves the object open for the
  // date and the rival.
  out += ", \"own\": ";
  append_json_character(out, fields.own);
  out += ", \"opponent\": ";
  append_json_character(out, fields.opponent);
  out += ", \"outcome\": \"";
  // Just two words are possible: an outcome other than a win is written as a loss.
  out += outcome_word(fields.outcome == Outcome::win);
  out += '"';
}
