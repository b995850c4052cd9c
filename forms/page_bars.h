// The page's bars: the matches against each opponent, wins then losses, most met first, with
// a whisker where the interval of the rate puts the border between them.
#pragma once

#include <string>

#include "stats/tally.h"

/// The bars of `against`, one a character of the roster, as an SVG element.
void page_bars(std::string& out, const TallyTable& against);
