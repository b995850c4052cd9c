#include "stats/sessions.h"

std::vector<Session> find_sessions(const LineDates& dates, std::int64_t gap) {
  std::vector<Session> sessions;
  // The marks fired so far are the earliest ones: a mark fires at the first line later than
  // it, and so every mark earlier than that line has fired by then.
  std::size_t marks_fired = 0;
  const std::vector<FactTime>& marks = dates.session_marks;
  for (std::size_t i = 0; i < dates.lines.size(); ++i) {
    const LineDate& date = dates.lines[i];
    if (!date.dated()) continue;
    bool marked = false;
    for (; marks_fired < marks.size() && marks[marks_fired].at < date.at; ++marks_fired) {
      marked = true;
    }
    const auto line = static_cast<std::int64_t>(i) + 1;
    if (!sessions.empty() && !marked) {
      Session& open = sessions.back();
      const std::int64_t apart = date.at - open.end.at;
      if ((apart < 0 ? -apart : apart) < gap) {
        open.last_line = line;
        ++open.matches;
        open.end = date.time();
        continue;
      }
    }
    sessions.push_back({line, line, 1, date.time(), date.time()});
  }
  // A mark no match was recorded after has begun the session the player is in: empty so far.
  if (marks_fired < marks.size()) sessions.push_back({0, 0, 0, marks.back(), marks.back()});
  return sessions;
}
