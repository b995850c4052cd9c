// A reading of chosen lines: the lines of the log a reading takes when it takes them by what the
// facts file says of them (a date, a session, a rival) rather than by their positions, handed
// to the same consumers as read_in_parts, and the matches without a date that were left out
// counted on the way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "log/line_reader.h"

/// Lines of the log by their positions, one bit a line.
struct LineSet {
  std::vector<std::uint64_t> bits;  ///< bit (n - 1) % 64 of word (n - 1) / 64 for line n
  void resize(std::int64_t lines) { bits.assign(static_cast<std::size_t>((lines + 63) / 64), 0); }
  /// Room for `lines` lines, those held kept.
  void grow(std::int64_t lines) {
    bits.resize(std::max(bits.size(), static_cast<std::size_t>((lines + 63) / 64)), 0);
  }
  void add(std::int64_t line) {
    bits[static_cast<std::size_t>((line - 1) / 64)] |= std::uint64_t{1} << ((line - 1) % 64);
  }
  void remove(std::int64_t line) {
    bits[static_cast<std::size_t>((line - 1) / 64)] &= ~(std::uint64_t{1} << ((line - 1) % 64));
  }
  bool has(std::int64_t line) const {
    const auto word = static_cast<std::size_t>((line - 1) / 64);
    return line >= 1 && word < bits.size() && ((bits[word] >> ((line - 1) % 64)) & 1) != 0;
  }
};

/// What a reading of the log's lines kept of them, for a later reading to take from memory
/// rather than read the log again.
struct KeptLines {
  std::vector<LineStart> starts;  ///< where some lines start, the last just behind the last line
  std::vector<std::vector<LineFields>> fields;  ///< every line's, in parts one after another
};

/// What a reading takes: the chosen lines, and the lines without a date among those it would
/// have taken had no date chosen, whose matches it counts as left out.
struct LineChoice {
  LineSet chosen;
  std::int64_t first = 0;  ///< the first chosen line; 0 when none is
  std::int64_t last = 0;   ///< the last one
  std::int64_t count = 0;  ///< how many are chosen
  LineSet undated;         ///< empty where no date chose
  std::int64_t undated_count = 0;
  /// Where lines of the log start, found by the reading that chose them, for the reading of
  /// the chosen lines to start from rather than count the log's lines again; empty when none
  /// was kept.
  std::vector<LineStart> starts;
  /// The fields of the log's lines from the first on, in parts one after another, as the
  /// reading that chose them found them: the chosen lines are handed from here rather than read
  /// from the log again. Empty when none were kept.
  std::vector<std::vector<LineFields>> fields;
};

/// Makes first, last and count of `choice` what its bits say.
void settle_choice(LineChoice& choice);

/// Hands the chosen lines to `consumer` as read_in_parts would hand the lines of a window: in
/// parts at once where the chosen lines are one run and no undated line is to be counted, in one
/// part otherwise (each batch then a run of chosen lines, with its positions in the log). Where
/// the choice kept the lines' fields, they are handed from there, in parts at once, each part
/// ending at a chosen line, so that the positions of a later part, counted from 1 just behind
/// the part before, add up as read_in_parts' do. The matches among the undated lines go into
/// `undated_matches`.
LogStatus read_chosen_in_parts(const ScoreFile& file, const LineChoice& choice,
                               const PartsConsumer& consumer, std::int64_t& undated_matches,
                               std::int64_t part_bytes = PART_BYTES);

/// read_in_parts of `window` where no choice is given, read_chosen_in_parts of `choice` (which
/// has taken the window's range into account already) where one is, its undated matches left
/// out added to `*undated_matches`.
LogStatus read_window_or_chosen(const ScoreFile& file, LogWindow window, const LineChoice* choice,
                                const PartsConsumer& consumer, std::int64_t part_bytes,
                                std::int64_t* undated_matches);
