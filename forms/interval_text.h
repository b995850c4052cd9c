// The bounds of a win rate's interval as every form writes them, to the hundredth of a percent.
#pragma once

#include <string>

#include "stats/interval.h"

/// The bounds as "38.21" and "61.79".
std::string format_low(const Interval& interval);
std::string format_high(const Interval& interval);
