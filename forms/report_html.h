// The page: the matchup chart, the trend of the win rate and the bars per opponent, as one
// self-contained HTML document in UTF-8 whose charts are inline SVG. It names nothing outside
// itself (no script, font, style sheet or image), so it opens from a folder with no network.
#pragma once

#include <string>
#include <string_view>

#include "forms/palette.h"
#include "log/notes.h"
#include "stats/page_figures.h"
#include "stats/rival_figures.h"

/// The page for `figures`; `log_name` is the log's path as the title shows it, in UTF-8. With
/// `notes`, the notes that concern each opponent (notes_under) follow its bars, each under the
/// opponent's name; with `rivals`, a section of the rivals (forms/rival_report.h) ends it.
std::string report_html(const PageFigures& figures, std::string_view log_name,
                        const RivalFigures* rivals = nullptr, const NotesRead* notes = nullptr);
