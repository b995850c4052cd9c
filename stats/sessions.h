// Sessions: runs of matches played one after another, told apart by the time between them. A
// session is a run of dated lines, in log order, each less than the gap from the one before
// it (either way, so that a clock set back a little splits nothing); a session mark (log/facts.h)
// splits one too, before the first match recorded after it. Undated lines belong to no session
// and split none. A mark begins a session at once: after the last mark and before any match
// recorded later than it, the latest session is that one, holding no match yet.
#pragma once

#include <cstdint>
#include <vector>

#include "log/line_dates.h"

/// The gap that ends a session unless chosen otherwise: three hours.
inline constexpr std::int64_t DEFAULT_SESSION_GAP = 3 * 60 * 60;

struct Session {
  std::int64_t first_line = 0;  ///< the line of its first match; 0 for a session begun by a mark
  std::int64_t last_line = 0;   ///< of its last; 0 as first_line
  std::int64_t matches = 0;     ///< its dated lines
  FactTime start;               ///< when its first match was recorded, or the mark that began it
  FactTime end;                 ///< its last; the mark's time again while it holds none
  bool operator==(const Session&) const = default;
};

/// The sessions of the log, earliest first, split where `gap` seconds or more lie between two
/// dated lines and at the first dated line after each session mark (by its instant: the first
/// line in log order recorded later than the mark); the last a session with no line, begun by the
/// latest mark, when no dated line was recorded later than that mark.
std::vector<Session> find_sessions(const LineDates& dates, std::int64_t gap = DEFAULT_SESSION_GAP);
