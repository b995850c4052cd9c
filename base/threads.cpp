#include <algorithm>
#include <chrono>

#include "base/threads.h"

// Waking a thread costs a system call, so the turn that ends wakes only when a thread sleeps on
// it. The waiter counts itself a sleeper before it looks at the turn once more and sleeps, and
// the turn is ended before the sleepers are counted, both in one total order: either the
// waiter sees the new turn, or the ending sees the waiter.

namespace {

// A turn usually comes within a chunk's time, a fraction of a millisecond, while a thread put to
// sleep takes tens of microseconds to wake, on every turn of a chain of them that each wait on
// the one before: so a waiting thread watches for its turn this long before it sleeps. Longer
// would spend a core on each thread that waits behind a slow reader of the output.
constexpr std::chrono::microseconds WATCH{200};

// How many looks between two looks at the clock.
constexpr int LOOKS = 256;

}  // namespace

void wait_for_turn(Turns& turns, std::uint32_t step) {
  wait_for_turn(turns, step, [] { return false; });
}

void wait_for_turn(Turns& turns, std::uint32_t step, function_ref<bool()> help) {
  if (turns.ended.load(std::memory_order_acquire) >= step) return;
  // Help is asked before the watch is judged over, so that a waiting thread set aside for a time
  // slice of its own looks at what it could take up before it sleeps: asleep, it takes up
  // nothing, and on a busy machine it wakes a time slice late.
  auto until = std::chrono::steady_clock::now() + WATCH;
  for (;;) {
    for (int i = 0; i < LOOKS; ++i) {
      if (turns.ended.load(std::memory_order_acquire) >= step) return;
    }
    const bool helping = help();
    const auto now = std::chrono::steady_clock::now();
    if (helping) {
      until = now + WATCH;
    } else if (now >= until) {
      break;
    }
    give_way();
  }
  for (std::uint32_t ended = turns.ended.load(std::memory_order_acquire); ended < step;
       ended = turns.ended.load(std::memory_order_acquire)) {
    turns.sleepers.fetch_add(1, std::memory_order_seq_cst);
    ended = turns.ended.load(std::memory_order_seq_cst);
    if (ended < step) sleep_while_same(turns.ended, ended);
    turns.sleepers.fetch_sub(1, std::memory_order_relaxed);
  }
}

void end_turn(Turns& turns, std::uint32_t step) {
  turns.ended.store(step + 1, std::memory_order_seq_cst);
  if (turns.sleepers.load(std::memory_order_seq_cst) > 0) wake_sleepers(turns.ended);
}

std::size_t parts_for(std::int64_t bytes, std::int64_t part_bytes) {
  if (bytes <= 0 || part_bytes <= 0) return 1;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(
      bytes / part_bytes, 1, static_cast<std::int64_t>(std::min(core_count(), MOST_PARTS))));
}
