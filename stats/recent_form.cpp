/*
 * Spells out the kept outcome bits as text, from the highest shown bit down to bit 0, the latest
 * match.
 */
#include "stats/recent_form.h"

#include <algorithm>

std::string form_text(const RecentForm& form, std::string_view win, std::string_view loss) {
  std::string out;
  const auto shown = static_cast<std::size_t>(
      std::min<std::int64_t>(form.matches, static_cast<std::int64_t>(FORM_LENGTH)));
  for (std::size_t i = shown; i-- > 0;) out += (form.outcomes >> i) & 1 ? win : loss;
  return out;
}
