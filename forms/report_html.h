// The page: the matchup chart, the trend of the win rate and the bars per opponent, as one
// self-contained HTML document in UTF-8 whose charts are inline SVG. It names nothing outside
// itself (no script, font, style sheet or image), so it opens from a folder with no network.
#pragma once

#include <string>
#include <string_view>

#include "forms/palette.h"
#include "stats/page_figures.h"

/// The page for `figures`; `log_name` is the log's path as the title shows it, in UTF-8.
std::string report_html(const PageFigures& figures, std::string_view log_name);
