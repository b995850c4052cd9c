// The page's trend by date: the selection's win rate day by day, or week by week over long
// spans, on a calendar axis, with the matches of each period as a bar beneath it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stats/dated_figures.h"

/// The trend of `days` (DatedFigures::days) as an SVG element; a line saying so when none is
/// dated.
void page_days(std::string& out, const std::vector<PeriodTally>& days);

/// Its heading: by day, or by week.
std::string_view page_days_heading(const std::vector<PeriodTally>& days);
