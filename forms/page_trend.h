// The page's trend: the moving win rate over the window's matches, for every match and for the
// selected character, with the longest runs marked on it.
#pragma once

#include <string>

#include "stats/page_figures.h"

/// The trend of `figures` as an SVG element.
void page_trend(std::string& out, const PageFigures& figures);
