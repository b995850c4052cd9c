// The report as text for people: aligned columns of Shift_JIS, in which every
// character is as wide on the screen as it has bytes, so padding by bytes aligns them.
#pragma once

#include <string>
#include <string_view>

#include "forms/win_rate.h"
#include "stats/report.h"
#include "words/report_words.h"

/// The table per opponent with each rate's interval, the best and worst opponents under it,
/// and the form.
std::string report_text(const ReportFigures& figures);
