// The report, the matrix and the export as JSON: one UTF-8 document each, with the same figures
// as the text, the rate as the menus show it ("66.67") or null where the two never met.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/function_ref.h"
#include "log/facts.h"
#include "log/line_fields.h"
#include "log/notes.h"
#include "stats/report.h"

/// Appends `text`, which must be UTF-8, as a JSON string: quoted, with quotes, backslashes and
/// control characters escaped.
void append_json_string(std::string& out, std::string_view text);

/// {"own": NAME or "all", "last", "from", "to": N or null, "counted": N, "total": {...},
///  "streaks": {...}, "form": "WWLWL", "least_matches": N, "best": [...], "worst": [...],
///  "opponents": [{"opponent", "wins", "losses", "rate", "interval", "streaks"}, ...]};
/// "interval" is {"low": "38.21", "high": "61.79"}, or null beside a null rate.
std::string report_json(const ReportFigures& figures);

/// The pieces every JSON form shares: a character's name, null where there is none; the window's
/// "last", "from", "to" and "counted", without braces; a tally's "wins", "losses", "rate" and
/// "interval", without braces.
void append_json_character(std::string& out, Own code);
void append_json_character(std::string& out, Opponent code);
void append_json_window(std::string& out, const LogWindow& window, std::int64_t counted,
                        const ChoiceMade& choice = {});
void append_json_counts(std::string& out, const Tally& t);

/// How a report's document opens, by opponent or by rival: `{`, "own" (a name, or "all"), and
/// the window's members.
void append_json_report_head(std::string& out, Own selection, const LogWindow& window,
                             std::int64_t counted, const ChoiceMade& choice);

/// A list of standings (best, worst) after the members before it: `,\n  "KEY": [`, each of
/// `places` on a line of its own as `element(out, place)` writes it, and `]`.
void append_json_places(std::string& out, std::string_view key,
                        const std::vector<std::size_t>& places,
                        function_ref<void(std::string&, std::size_t)> element);

/// The same with, in each opponent of "opponents" that has any, the notes that concern it
/// (notes_under): "notes": [{"own": NAME, or null for whatever own, "text": TEXT}, ...].
std::string report_json(const ReportFigures& figures, const NotesRead& notes);

/// {"last", "from", "to", "counted", "cells": [{"own", "opponent", "wins", "losses", "rate",
///  "interval"}, ...],
///  "own_totals": [...], "opponent_totals": [...], "total": {...}}
std::string matrix_json(const MatrixFigures& figures);

/// An export is an array of {"number", "own", "opponent", "outcome", "date", "rival"}, own null
/// where the line names no own character, date (local time with its offset, as recorded) where
/// none dates it, rival where its record names none; it is written in pieces as the log is read.
inline constexpr std::string_view EXPORT_JSON_START = "[";
inline constexpr std::string_view EXPORT_JSON_END = "\n]\n";
void append_export_json(std::string& out, bool first, std::int64_t number, const LineFields& fields,
                        const std::optional<FactTime>& date = std::nullopt,
                        std::string_view rival = {});
/// The same record from the comma after its number to its outcome.
void append_export_json_fields(std::string& out, const LineFields& fields);
/// Its date and rival, and the closing brace.
void append_export_json_facts(std::string& out, const std::optional<FactTime>& date,
                              std::string_view rival);
