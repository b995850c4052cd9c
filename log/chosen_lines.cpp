// One run of chosen lines is a window of the log like a range, read in parts as any (from where
// the reading that chose them found its lines to start, when it kept that); lines
// chosen apart, or undated lines to be counted, are read in one part, where every batch carries
// its positions in the log, and cut into the runs of chosen lines.
#include "log/chosen_lines.h"

#include <algorithm>
#include <bit>

void settle_choice(LineChoice& choice) {
  choice.first = choice.last = choice.count = 0;
  const std::vector<std::uint64_t>& bits = choice.chosen.bits;
  for (std::size_t w = 0; w < bits.size(); ++w) {
    if (bits[w] == 0) continue;
    const auto base = static_cast<std::int64_t>(w) * 64;
    if (choice.first == 0) choice.first = base + std::countr_zero(bits[w]) + 1;
    choice.last = base + 64 - std::countl_zero(bits[w]);
    choice.count += std::popcount(bits[w]);
  }
  choice.undated_count = 0;
  for (const std::uint64_t word : choice.undated.bits) choice.undated_count += std::popcount(word);
}

namespace {

// The first and last line of `set`, 0 and 0 when it holds none.
std::pair<std::int64_t, std::int64_t> bounds(const LineSet& set) {
  std::int64_t first = 0;
  std::int64_t last = 0;
  for (std::size_t w = 0; w < set.bits.size(); ++w) {
    if (set.bits[w] == 0) continue;
    const auto base = static_cast<std::int64_t>(w) * 64;
    if (first == 0) first = base + std::countr_zero(set.bits[w]) + 1;
    last = base + 64 - std::countl_zero(set.bits[w]);
  }
  return {first, last};
}

}  // namespace

LogStatus read_chosen_in_parts(const ScoreFile& file, const LineChoice& choice,
                               const PartsConsumer& consumer, std::int64_t& undated_matches,
                               std::int64_t part_bytes) {
  undated_matches = 0;
  if (choice.count == choice.last - choice.first + 1 && choice.undated_count == 0) {
    if (choice.count == 0) return LOG_OK;
    if (!choice.starts.empty()) {
      return read_in_parts_between(file, choice.starts, choice.first, choice.last, consumer,
                                   part_bytes);
    }
    return read_in_parts_to(file, {std::nullopt, choice.first, choice.last}, consumer, part_bytes);
  }
  const auto [undated_first, undated_last] = bounds(choice.undated);
  const std::int64_t from = choice.first == 0    ? undated_first
                            : undated_first == 0 ? choice.first
                                                 : std::min(choice.first, undated_first);
  const std::int64_t to = std::max(choice.last, undated_last);
  const auto take = [&](std::size_t, const LineBatch& batch) {
    std::int64_t line = batch.first_line;
    std::size_t run = 0;  // where the run of chosen lines in hand starts in the batch
    bool in_run = false;
    for (std::size_t i = 0; i < batch.lines.size(); ++i, ++line) {
      const bool chosen = choice.chosen.has(line);
      if (chosen && !in_run) {
        run = i;
        in_run = true;
      } else if (!chosen && in_run) {
        consumer.take(0, {batch.first_line + static_cast<std::int64_t>(run),
                          batch.lines.subspan(run, i - run)});
        in_run = false;
      }
      if (!chosen && is_match(batch.lines[i]) && choice.undated.has(line)) ++undated_matches;
    }
    if (in_run) {
      consumer.take(0,
                    {batch.first_line + static_cast<std::int64_t>(run), batch.lines.subspan(run)});
    }
  };
  const auto join = [&](std::size_t part) { consumer.join(part); };
  return read_in_parts(file, {std::nullopt, from, to}, take, join, 0);
}

LogStatus read_window_or_chosen(const ScoreFile& file, LogWindow window, const LineChoice* choice,
                                const PartsConsumer& consumer, std::int64_t part_bytes,
                                std::int64_t* undated_matches) {
  if (!choice) return read_in_parts_to(file, window, consumer, part_bytes);
  std::int64_t undated = 0;
  const LogStatus read = read_chosen_in_parts(file, *choice, consumer, undated, part_bytes);
  if (undated_matches) *undated_matches += undated;
  return read;
}
