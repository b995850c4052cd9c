// Runs of wins and losses in log order: the current run, the longest of each outcome, adding an
// outcome, and joining the runs of a later part of the log read on a thread of its own. The
// report, the page's trend and the page's figures all count runs by these rules.
#pragma once

#include <cstdint>

/// A run of equal outcomes, by the positions of its first and last match (log lines for the
/// report, match numbers on the chart's axis for the page) and its length; empty while
/// `length` is 0. The positions are those of the selection's matches, which need not be
/// consecutive: a run against one opponent may span lines of others.
struct RunSpan {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t length = 0;
  bool operator==(const RunSpan&) const = default;
};

/// The runs of a selection's matches.
struct Runs {
  RunSpan current;           ///< the run the latest match belongs to
  bool current_won = false;  ///< whether that run is of wins; false while it is empty
  RunSpan longest_win;       ///< the first of the longest, where two are as long
  RunSpan longest_loss;
  /// The run the matches opened with, once another has followed it (till then it is
  /// `current`, and this is empty): what joining needs to carry the run of the parts before
  /// into this one.
  RunSpan opening;
  bool opening_won = false;
  bool broken = false;  ///< another run has followed the opening one
  bool operator==(const Runs&) const = default;
};

/// Adds the next match, at position `at`. The plain statement of how runs are counted, one
/// match after another, which every reading in parts is tested against. Inline, since the page
/// calls it for every match of the log; no reference into `r` is taken, so that a copy of it
/// kept in a loop's locals stays in registers.
inline void add_outcome(Runs& r, bool won, std::int64_t at) {
  const bool same = r.current_won == won && r.current.length > 0;
  // The opening run ends once in a series, so this branch is nearly always skipped.
  if (!r.broken && r.current.length > 0 && !same) {
    r.opening = r.current;
    r.opening_won = r.current_won;
    r.broken = true;
  }
  r.current.first = same ? r.current.first : at;
  r.current.length = same ? r.current.length + 1 : 1;
  r.current.last = at;
  r.current_won = won;
  // A longest run grows rarely past the first matches: a branch on the outcome alone would be
  // as hard to predict as the games.
  if (r.current.length > (won ? r.longest_win.length : r.longest_loss.length)) {
    (won ? r.longest_win : r.longest_loss) = r.current;
  }
}

/// Adds the runs of a later part, counted on its own at positions `offset` behind those of
/// `joined`, to `joined`, the runs of every part before it: the same runs as adding the
/// part's matches one by one.
void join_runs(Runs& joined, const Runs& part, std::int64_t offset);
