// The report, the matrix and the export as CSV: UTF-8 behind a byte order mark, as spreadsheets
// expect of a UTF-8 CSV, a header row, one record per line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "log/facts.h"
#include "log/line_fields.h"
#include "stats/report.h"

inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

/// Appends `field` quoted where it must be: one holding a comma, a quote or a line break, or
/// starting or ending with a space.
/// ",W,L,RATE,LOW,HIGH" and the line end: a tally's columns, the last three empty without a match.
void append_csv_counts(std::string& out, const Tally& t);

void append_csv_field(std::string& out, std::string_view field);

/// opponent,wins,losses,rate,low,high: one row per opponent, the rate and the bounds of its
/// interval empty where they never met.
std::string report_csv(const ReportFigures& figures);

/// own,opponent,wins,losses,rate,low,high: one row per cell.
std::string matrix_csv(const MatrixFigures& figures);

/// The byte order mark and the header of the export.
std::string_view export_csv_start();
/// One exported match: number,own,opponent,outcome,date,rival; own is empty where the line
/// names no own character, date (local time with its offset, as recorded) where none dates it,
/// rival where its record names none.
void append_export_csv(std::string& out, std::int64_t number, const LineFields& fields,
                       const std::optional<FactTime>& date = std::nullopt,
                       std::string_view rival = {});
/// The same record from the comma after its number to its outcome.
void append_export_csv_fields(std::string& out, const LineFields& fields);
/// Its date and rival, and the line end.
void append_export_csv_facts(std::string& out, const std::optional<FactTime>& date,
                             std::string_view rival);
