// Facts files made by the tests: a date for chosen lines of a stored log, each record with the
// fingerprint of the line as it is stored, and session marks among them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "log/facts.h"

/// The facts file for `stored` (a log's bytes) that dates line n with dates.at(n) (an instant
/// and its offset) for each n given, and holds a session mark at each of `marks`, written
/// before the first record later than it.
inline std::string facts_for(std::string_view stored, const std::map<std::int64_t, FactTime>& dates,
                             const std::map<std::int64_t, std::int32_t>& marks = {}) {
  std::string facts(FACTS_HEADER);
  auto mark = marks.begin();
  std::int64_t n = 0;
  while (!stored.empty()) {
    const std::size_t lf = stored.find('\n');
    std::string_view line = stored.substr(0, lf);
    stored = lf == std::string_view::npos ? std::string_view() : stored.substr(lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto date = dates.find(++n);
    if (date == dates.end()) continue;
    for (; mark != marks.end() && mark->first < date->second.at; ++mark) {
      facts += std::string(SESSION_MARK) + fact_time_text({mark->first, mark->second}) + "\n";
    }
    facts += format_fact({n, line_fingerprint(line), fact_time_text(date->second), {}});
  }
  for (; mark != marks.end(); ++mark) {
    facts += std::string(SESSION_MARK) + fact_time_text({mark->first, mark->second}) + "\n";
  }
  return facts;
}
