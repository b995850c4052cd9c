// The report per rival (`report --by rival`, `html --by rival`) in every form the report has:
// text for people, CSV, JSON, and a section of the page. A rival's name is what a player wrote,
// kept in UTF-8: the text form hands it out as a piece of its own (forms/notes_text.h).
#pragma once

#include <string>
#include <vector>

#include "forms/notes_text.h"
#include "stats/rival_figures.h"

/// The table per rival (wins, losses, rate, interval), the total, how many matches named no
/// rival (and of them how many had no date at all), and the best and worst rivals by the
/// report's rule.
std::vector<TextPiece> rival_text(const RivalFigures& figures);

/// rival,wins,losses,rate,low,high: one row a rival, in the table's order.
std::string rival_csv(const RivalFigures& figures);

/// {"own", "last", "from", "to", "counted", "by": "rival", "total", "least_matches",
///  "best": [...], "worst": [...], "rivals": [{"rival", "wins", "losses", "rate",
///  "interval"}, ...], "no_rival": {"wins", "losses", "rate", "interval", "undated"}}.
std::string rival_json(const RivalFigures& figures);

/// The page's section of the rivals: the table, and the best and worst of them.
void page_rivals(std::string& out, const RivalFigures& figures);
