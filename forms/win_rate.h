// The win-rate report of the menus: against each opponent, for one character or all of them.
#pragma once

#include <optional>
#include <string>

#include "log/line_reader.h"
#include "stats/tally.h"
#include "words/report_words.h"

/// The report text: a header naming a single selected character, then one line per opponent.
std::string format_report(Own selection, const TallyTable& table);

/// Tallies the lines of `window` for `selection` and formats the report; none when the log could
/// not be read, since a report of part of the log would show wrong figures as if they were right.
std::optional<std::string> build_report(const ScoreFile& file, Own selection, LogWindow window);
