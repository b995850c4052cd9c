#include "stats/runs.h"

namespace {

RunSpan shifted(RunSpan run, std::int64_t offset) {
  return {run.first + offset, run.last + offset, run.length};
}

}  // namespace

void join_runs(Runs& joined, const Runs& part, std::int64_t offset) {
  if (part.current.length == 0) return;
  const RunSpan first = part.broken ? part.opening : part.current;
  const bool first_won = part.broken ? part.opening_won : part.current_won;
  RunSpan opening = shifted(first, offset);
  const bool before = joined.current.length > 0;
  const bool goes_on = before && joined.current_won == first_won;
  if (goes_on) {
    opening.first = joined.current.first;
    opening.length += joined.current.length;
  }
  if (!joined.broken && before && (!goes_on || part.broken)) {
    joined.opening = goes_on ? opening : joined.current;
    joined.opening_won = goes_on ? first_won : joined.current_won;
    joined.broken = true;
  } else if (!before && part.broken) {
    joined.opening = opening;
    joined.opening_won = first_won;
    joined.broken = true;
  }
  // In log order: the opening run lies before every other run of the part, and a run only
  // longer than the longest so far takes its place, so that the first of the longest stays.
  RunSpan& best_of_first = first_won ? joined.longest_win : joined.longest_loss;
  if (opening.length > best_of_first.length) best_of_first = opening;
  if (part.longest_win.length > joined.longest_win.length) {
    joined.longest_win = shifted(part.longest_win, offset);
  }
  if (part.longest_loss.length > joined.longest_loss.length) {
    joined.longest_loss = shifted(part.longest_loss, offset);
  }
  joined.current = part.broken ? shifted(part.current, offset) : opening;
  joined.current_won = part.current_won;
}
