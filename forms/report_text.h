// The report as text for people: aligned columns of Shift_JIS, in which every
// character is as wide on the screen as it has bytes, so padding by bytes aligns them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/notes_text.h"
#include "forms/win_rate.h"
#include "stats/report.h"
#include "words/report_words.h"

/// The table per opponent with each rate's interval, the best and worst opponents under it,
/// and the form.
std::string report_text(const ReportFigures& figures);

/// The same with the notes that concern each opponent under its row (notes_under): the pieces
/// between them are the report's Shift_JIS, the notes' texts their UTF-8.
std::vector<TextPiece> report_text(const ReportFigures& figures, const NotesRead& notes);
