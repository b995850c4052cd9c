// A tally's figures as text, the same on the page and on the terminal: its wins and losses,
// its rate, and the rate with its interval.
#pragma once

#include <string>

#include "stats/tally.h"

/// "5-3": the wins and the losses.
std::string tally_counts(const Tally& t);

/// "62.50%".
std::string tally_percent(const Tally& t);

/// "62.50% (30.57–86.32%)", in UTF-8: the rate and its interval.
std::string tally_rate_and_interval(const Tally& t);
