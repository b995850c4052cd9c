/*
 * Builds CSV text for the report, the matrix and the match export. Rows are assembled from pieces
 * that append to one string: the pieces after the first column write their own leading comma, and
 * the last piece writes the newline, so they must be called in column order. Names go through
 * `append_csv_field` for quoting, numbers directly.
 */
#include "forms/report_csv.h"

#include "forms/interval_text.h"
#include "forms/percentage.h"

namespace {

// A line's own character or opponent: empty where the line names none.
std::string_view name_field(CharacterCode auto code) {
  // The check comes before the roster lookup, so a code that is no character never becomes an
  // index.
  return is_character(code)
             ? roster_name(static_cast<std::size_t>(roster_index(code)), Encoding::utf8)
             : std::string_view{};
}

}  // namespace

void append_csv_counts(std::string& out, const Tally& t) {
  out += ',';
  out += std::to_string(t.wins);
  out += ',';
  out += std::to_string(t.losses);
  out += ',';
  if (t.matches() == 0) {
    // The comma after the losses is already written; two more leave rate, low and high empty, as
    // in ",0,0,,,", and the division by zero is avoided.
    out += ",,\n";
    return;
  }
  const Interval interval = wilson_interval(t.wins, t.losses);
  out += format_percentage(t.wins, t.losses) + ',' + format_low(interval) + ',' +
         format_high(interval) + '\n';
}

void append_csv_field(std::string& out, std::string_view field) {
  // Outer spaces are quoted too, since some readers trim them. The empty test guards `front` and
  // `back`.
  const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quoted) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string report_csv(const ReportFigures& f) {
  std::string out(UTF8_BOM);
  out += "opponent,wins,losses,rate,low,high\n";
  // Opponents never met get a row too, with zero counts and empty rates.
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    append_csv_field(out, roster_name(i, Encoding::utf8));
    append_csv_counts(out, f.against[i].tally);
  }
  return out;
}

std::string matrix_csv(const MatrixFigures& f) {
  std::string out(UTF8_BOM);
  out += "own,opponent,wins,losses,rate,low,high\n";
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
      append_csv_field(out, roster_name(own, Encoding::utf8));
      out += ',';
      append_csv_field(out, roster_name(opponent, Encoding::utf8));
      append_csv_counts(out, f.cells[own][opponent]);
    }
  }
  return out;
}

std::string_view export_csv_start() {
  // The three bytes are the UTF-8 byte order mark. The last escape ends there because "n" is no
  // hex digit; a header starting with a to f would be swallowed by it.
  return "\xEF\xBB\xBFnumber,own,opponent,outcome,date,rival\n";
}

void append_export_csv(std::string& out, std::int64_t number, const LineFields& fields,
                       const std::optional<FactTime>& date, std::string_view rival) {
  out += std::to_string(number);
  append_export_csv_fields(out, fields);
  append_export_csv_facts(out, date, rival);
}

void append_export_csv_facts(std::string& out, const std::optional<FactTime>& date,
                             std::string_view rival) {
  out += ',';
  // A missing date leaves its field empty, so the rival stays in the sixth column.
  if (date) out += fact_time_text(*date);
  out += ',';
  append_csv_field(out, rival);
  out += '\n';
}

// Writes no newline; `append_export_csv_facts` must follow to finish the row.
void append_export_csv_fields(std::string& out, const LineFields& fields) {
  out += ',';
  append_csv_field(out, name_field(fields.own));
  out += ',';
  append_csv_field(out, name_field(fields.opponent));
  out += ',';
  out += outcome_word(fields.outcome == Outcome::win);
}
