// The form: the latest outcomes of a selection, oldest first, as a player reads a run of
// results. Kept as bits, so that the report's loop over every line adds an outcome with a
// shift and an or on a register, whatever the log's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// How many of the latest outcomes the form shows.
inline constexpr std::size_t FORM_LENGTH = 10;

struct RecentForm {
  std::uint64_t outcomes = 0;  ///< bit 0 the latest match, 1 for a win; older ones above it
  std::int64_t matches = 0;    ///< matches added, of which the latest FORM_LENGTH are shown
  bool operator==(const RecentForm&) const = default;
};

inline void add_to_form(RecentForm& form, bool won) {
  form.outcomes = form.outcomes << 1 | static_cast<std::uint64_t>(won);
  ++form.matches;
}

/// The form of `before` followed by the matches of `after`.
inline RecentForm join_forms(const RecentForm& before, const RecentForm& after) {
  if (after.matches >= 64) return after;
  return {before.outcomes << after.matches | after.outcomes, before.matches + after.matches};
}

/// The latest FORM_LENGTH outcomes (fewer while there are fewer), oldest first, each written
/// as `win` or `loss`.
std::string form_text(const RecentForm& form, std::string_view win, std::string_view loss);
