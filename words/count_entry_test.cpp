/*
 * Runs the parser over one table of typed entries and compares each result with the window it
 * should give, or with none. The table covers both ends of the accepted range and near misses such
 * as a capital letter or a stray space.
 */
#include "words/count_entry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct EntryCase {
  std::string_view entry;
  std::optional<LogWindow> window;
};

TEST(CountEntry, ReadsTheWholeLogDigitsOrNothing) {
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  const EntryCase cases[] = {
      {"a", LogWindow{}},
      {"", LogWindow{0}},
      {"0", LogWindow{0}},
      {"0042", LogWindow{42}},
      // Beyond the log, however far: the whole log's worth.
      {"9223372036854775807", LogWindow{MAX}},
      {"99999999999999999999999", LogWindow{MAX}},
      {"A", std::nullopt},
      {"aa", std::nullopt},
      {"-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1a", std::nullopt},
  };
  for (const EntryCase& c : cases) {
    const std::optional<LogWindow> parsed = parse_count_entry(c.entry);
    // Stops the test at the first mismatch, because the block below dereferences the expected
    // window whenever the parsed one exists.
    ASSERT_EQ(parsed.has_value(), c.window.has_value()) << c.entry;
    if (parsed) {
      EXPECT_EQ(parsed->latest, c.window->latest) << c.entry;
      // A count sets neither line bound.
      EXPECT_FALSE(parsed->from || parsed->to) << c.entry;
    }
  }
}

}  // namespace
