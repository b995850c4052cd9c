/*
 * Builds the JSON text of the report, the matrix and single exported matches by appending to a
 * string, with no tree of values in between. The functions that write whole documents lay down the
 * outer braces, commas and indentation and call small helpers for the fragments, so a helper that
 * writes no braces depends on its caller to open and close the object. A figure that does not
 * exist is written as null and its key stays.
 */
#include "stats/report_json.h"

#include "stats/percentage.h"

namespace {

// The check has to come before the lookup, since roster_index(code) is cast to an unsigned index
// into the names. The null is unquoted, so it cannot be mistaken for a name.
void append_name(std::string& out, CharacterCode code) {
  if (!is_character(code)) {
    out += "null";
    return;
  }
  append_json_string(out, ROSTER_NAMES_UTF8[static_cast<std::size_t>(roster_index(code))]);
}

void append_last(std::string& out, LogWindow window) {
  out += "\"last\": ";
  out += window.latest ? std::to_string(*window.latest) : "null";
}

// "wins": W, "losses": L, "rate": R, without braces.
void append_counts(std::string& out, const Tally& t) {
  out += "\"wins\": " + std::to_string(t.wins) + ", \"losses\": " + std::to_string(t.losses) +
         ", \"rate\": ";
  // With no matches there is no rate, hence null; 0 wins and 3 losses still get one. The rate is a
  // quoted string, not a JSON number.
  if (t.matches() > 0) {
    append_json_string(out, format_percentage(t.wins, t.losses));
  } else {
    out += "null";
  }
}

void append_run(std::string& out, const Run& run) {
  out += "{\"length\": " + std::to_string(run.length) +
         ", \"last_line\": " + (run.length > 0 ? std::to_string(run.last_line) : "null") + "}";
}

void append_streaks(std::string& out, const Streaks& s) {
  out += "{\"current\": ";
  // current_won is read only for a run that has matches; an empty run has no outcome to name.
  if (s.current.length == 0) {
    out += "null";
  } else {
    out += "{\"outcome\": \"";
    out += outcome_word(s.current_won);
    out += "\", \"length\": " + std::to_string(s.current.length) +
           ", \"last_line\": " + std::to_string(s.current.last_line) + "}";
  }
  out += ", \"longest_win\": ";
  append_run(out, s.longest_win);
  out += ", \"longest_loss\": ";
  append_run(out, s.longest_loss);
  out += '}';
}

void append_totals(std::string& out, std::string_view key, const TallyTable& totals) {
  out += ",\n  \"";
  out += key;
  out += "\": [";
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    // The comma goes before each entry but the first, because JSON allows none after the last.
    out += i == 0 ? "\n    {\"character\": " : ",\n    {\"character\": ";
    append_json_string(out, ROSTER_NAMES_UTF8[i]);
    out += ", ";
    append_counts(out, totals[i]);
    out += '}';
  }
  out += "\n  ]";
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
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

std::string report_json(const ReportFigures& f) {
  std::string out = "{\n  \"own\": ";
  if (f.selection == ALL_CHARACTERS) {
    out += "\"all\"";
  } else {
    append_name(out, f.selection);
  }
  out += ",\n  ";
  append_last(out, f.window);
  out += ",\n  \"total\": {";
  append_counts(out, f.total);
  out += "},\n  \"streaks\": ";
  append_streaks(out, f.streaks);
  out += ",\n  \"opponents\": [";
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    out += i == 0 ? "\n    {\"opponent\": " : ",\n    {\"opponent\": ";
    append_json_string(out, ROSTER_NAMES_UTF8[i]);
    out += ", ";
    append_counts(out, f.against[i].tally);
    out += ", \"streaks\": ";
    append_streaks(out, f.against[i].streaks);
    out += '}';
  }
  out += "\n  ]\n}\n";
  return out;
}

std::string matrix_json(const MatrixFigures& f) {
  std::string out = "{\n  ";
  append_last(out, f.window);
  out += ",\n  \"cells\": [";
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
      // The sum is 0 only for the first cell of the first row, the one entry without a leading
      // comma.
      out += own + opponent == 0 ? "\n    {\"own\": " : ",\n    {\"own\": ";
      append_json_string(out, ROSTER_NAMES_UTF8[own]);
      out += ", \"opponent\": ";
      append_json_string(out, ROSTER_NAMES_UTF8[opponent]);
      out += ", ";
      append_counts(out, f.cells[own][opponent]);
      out += '}';
    }
  }
  out += "\n  ]";
  append_totals(out, "own_totals", f.own_totals);
  append_totals(out, "opponent_totals", f.opponent_totals);
  out += ",\n  \"total\": {";
  append_counts(out, f.total);
  out += "}\n}\n";
  return out;
}

// Opens the object that append_export_json_fields closes. The enclosing array is the caller's,
// which passes `first` as true for the first entry alone.
void append_export_json(std::string& out, bool first, std::int64_t number,
                        const LineFields& fields) {
  out += first ? "\n  {\"number\": " : ",\n  {\"number\": ";
  out += std::to_string(number);
  append_export_json_fields(out, fields);
}

// Starts with a comma and ends with the closing brace, so the object must already be open and hold
// at least one member.
void append_export_json_fields(std::string& out, const LineFields& fields) {
  out += ", \"own\": ";
  append_name(out, fields.own);
  out += ", \"opponent\": ";
  append_name(out, fields.opponent);
  out += ", \"outcome\": \"";
  out += outcome_word(fields.outcome == WIN_CODE);
  out += "\"}";
}
