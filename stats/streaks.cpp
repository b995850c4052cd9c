/*
 * Extends or restarts the current run, then copies it over the longest only when strictly longer.
 */
#include "stats/streaks.h"

void add_match(Streaks& s, bool won, std::int64_t line) {
  if (s.current.length == 0 || s.current_won != won) s.current.length = 0;
  s.current_won = won;
  ++s.current.length;
  s.current.last_line = line;
  Run& longest = won ? s.longest_win : s.longest_loss;
  if (s.current.length > longest.length) longest = s.current;
}
