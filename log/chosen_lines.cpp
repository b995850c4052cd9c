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

// The fields of the lines a choice kept, looked up by position.
struct KeptFields {
  const std::vector<std::vector<LineFields>>* parts = nullptr;
  std::vector<std::int64_t> before;  ///< the lines before each part
  explicit KeptFields(const std::vector<std::vector<LineFields>>& kept) : parts(&kept) {
    std::int64_t lines = 0;
    for (const std::vector<LineFields>& part : kept) {
      before.push_back(lines);
      lines += std::ssize(part);
    }
    before.push_back(lines);
  }
  std::int64_t lines() const { return before.back(); }
  // The part that holds line n, a line the parts hold.
  std::size_t part_of(std::int64_t n) const {
    return static_cast<std::size_t>(std::upper_bound(before.begin(), before.end(), n - 1) -
                                    before.begin() - 1);
  }
};

// Hands the chosen lines of [from, to] from the kept fields to take(part, batch), runs of them
// at most BATCH_LINES long, positioned from `origin` (the line counted as 1).
void hand_kept(const KeptFields& kept, const LineSet& chosen, std::int64_t from, std::int64_t to,
               std::int64_t origin, std::size_t index, const PartsConsumer& consumer) {
  std::int64_t n = from;
  while (n <= to) {
    const auto word = static_cast<std::size_t>((n - 1) / 64);
    std::uint64_t bits = chosen.bits[word] >> ((n - 1) % 64);
    if (bits == 0) {
      n = static_cast<std::int64_t>(word + 1) * 64 + 1;
      continue;
    }
    n += std::countr_zero(bits);
    if (n > to) break;
    // The run of chosen lines from n, within the part of the fields that holds n.
    std::int64_t end = n;
    for (;;) {
      const auto w = static_cast<std::size_t>((end - 1) / 64);
      const std::uint64_t ones = ~(chosen.bits[w] >> ((end - 1) % 64));
      const std::int64_t run = std::countr_zero(ones);
      end += run;
      if (run < 64 - (end - run - 1) % 64 || end > to) break;
    }
    const std::size_t part = kept.part_of(n);
    end = std::min({end, to + 1, kept.before[part + 1] + 1, n + std::int64_t{BATCH_LINES}});
    const std::vector<LineFields>& fields = (*kept.parts)[part];
    const auto at = static_cast<std::size_t>(n - kept.before[part] - 1);
    consumer.take(
        index, {n - origin + 1, std::span(fields).subspan(at, static_cast<std::size_t>(end - n))});
    n = end;
  }
}

// read_chosen_in_parts from the fields the choice kept, cut as the reading of the log would
// be: a run of chosen lines into the parts read_in_parts_between would read it in, lines
// chosen apart, or with undated lines to count, in one part. Some figures (the trend's points)
// are taken where parts end: the same cuts keep them as they were.
LogStatus hand_kept_in_parts(const ScoreFile& file, const LineChoice& choice,
                             const PartsConsumer& consumer, std::int64_t& undated_matches,
                             std::int64_t part_bytes) {
  const KeptFields kept(choice.fields);
  std::int64_t undated = 0;
  for (std::size_t w = 0; w < choice.undated.bits.size(); ++w) {
    for (std::uint64_t bits = choice.undated.bits[w]; bits != 0; bits &= bits - 1) {
      const std::int64_t n = static_cast<std::int64_t>(w) * 64 + std::countr_zero(bits) + 1;
      if (n > kept.lines() || choice.chosen.has(n)) continue;
      const std::size_t part = kept.part_of(n);
      undated += is_match((*kept.parts)[part][static_cast<std::size_t>(n - kept.before[part] - 1)]);
    }
  }
  undated_matches = undated;
  if (choice.count == 0) return LOG_OK;
  std::vector<std::int64_t> firsts(1, choice.first);
  if (choice.count == choice.last - choice.first + 1 && choice.undated_count == 0) {
    if (const LogStatus cut =
            parts_between(file, choice.starts, choice.first, choice.last, part_bytes, firsts);
        !cut) {
      return cut;
    }
  }
  run_at_once(firsts.size(), [&](std::size_t i) {
    const std::int64_t to = i + 1 < firsts.size() ? firsts[i + 1] - 1 : choice.last;
    hand_kept(kept, choice.chosen, firsts[i], to, i == 0 ? 1 : firsts[i], i, consumer);
  });
  for (std::size_t i = 0; i < firsts.size(); ++i) consumer.join(i);
  return LOG_OK;
}

}  // namespace

LogStatus read_chosen_in_parts(const ScoreFile& file, const LineChoice& choice,
                               const PartsConsumer& consumer, std::int64_t& undated_matches,
                               std::int64_t part_bytes) {
  undated_matches = 0;
  if (!choice.fields.empty())
    return hand_kept_in_parts(file, choice, consumer, undated_matches, part_bytes);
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
