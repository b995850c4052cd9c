/*
 * Formats a tally's counts and rate, and joins the rate to its Wilson interval.
 */
#include "forms/tally_text.h"

#include "forms/interval_text.h"
#include "forms/percentage.h"
#include "stats/interval.h"

std::string tally_counts(const Tally& t) {
  return std::to_string(t.wins) + "-" + std::to_string(t.losses);
}

std::string tally_percent(const Tally& t) { return format_percentage(t.wins, t.losses) + "%"; }

std::string tally_rate_and_interval(const Tally& t) {
  const Interval i = wilson_interval(t.wins, t.losses);
  // The en dash is UTF-8, so this text cannot be mixed into Shift_JIS output.
  return tally_percent(t) + " (" + format_low(i) + "–" + format_high(i) + "%)";
}
