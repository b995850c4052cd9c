// Sessions: runs of matches played one after another, told apart by the time between them. A
// session is a run of dated lines, in log order, each less than the gap from the one before
// it (either way, so that a clock set back a little splits nothing); a session mark (log/facts.h)
// splits one too, before the first match recorded after it. Undated lines belong to no session
// and split none.
#pragma once

#include <cstdint>
#include <vector>

#include "log/line_dates.h"

/// The gap that ends a session unless chosen otherwise: three hours.
inline constexpr std::int64_t DEFAULT_SESSION_GAP = 3 * 60 * 60;

struct Session {
  std::int64_t first_line = 0;  ///< the line of its first match
  std::int64_t last_line = 0;   ///< of its last
  std::int64_t matches = 0;     ///< its dated lines
  FactTime start;               ///< when its first match was recorded
  FactTime end;                 ///< its last
  bool operator==(const Session&) const = default;
};

/// The sessions of the log, earliest first, split where `gap` seconds or more lie between two
/// dated lines and at the first dated line after each session mark (by its instant: the first
/// line in log order recorded later than the mark).
std::vector<Session> find_sessions(const LineDates& dates, std::int64_t gap = DEFAULT_SESSION_GAP);
