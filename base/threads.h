// Running a few pieces of work at once, for reading a large log in parts: how many parts a log
// is read in, the threads that read them and the turns they take. The threading calls differ
// between POSIX and Windows (MinGW-w64's win32 thread model has no std::thread).
//
// Whatever runs on these threads has its memory made before they start, by the thread that
// starts them: memory first taken by a thread of its own opens an allocator arena for that
// thread, which costs more than the reading it would speed up. Every reading in parts keeps to
// this, and so does every consumer of its lines.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/function_ref.h"

/// How many threads the machine runs at once; 1 when it cannot tell.
std::size_t core_count();

/// Below this many bytes a part of the log is not worth a thread of its own.
inline constexpr std::int64_t PART_BYTES = 1 << 20;
/// The most parts a log is read in at once.
inline constexpr std::size_t MOST_PARTS = 8;

/// How many parts `bytes` of the log are read in at once: at least `part_bytes` each, no more
/// than the cores this process may run on nor MOST_PARTS; 1 when `part_bytes` is not positive.
std::size_t parts_for(std::int64_t bytes, std::int64_t part_bytes);

/// Runs work(0) to work(count - 1) at once, part 0 on the calling thread, and
/// returns when every one has finished. A part whose thread cannot be started runs on the
/// calling thread afterwards, so the work is always done whole.
void run_at_once(std::size_t count, function_ref<void(std::size_t part)> work);

/// Steps taken on several threads that must end one after another, step 0 first: what a step
/// wrote before it ended is seen by every step that waited for it. At most UINT32_MAX steps.
struct Turns {
  std::atomic<std::uint32_t> ended{0};     ///< how many steps have ended
  std::atomic<std::uint32_t> sleepers{0};  ///< threads asleep on `ended`, or about to be
};

/// Blocks until the steps before `step` have ended.
void wait_for_turn(Turns& turns, std::uint32_t step);

/// Blocks until the steps before `step` have ended, calling help() every few microseconds while
/// it watches for the turn: help may take up work that holds the turn up, and gives true while
/// what holds it up is such work, or moves, so that the waiting watches on rather than sleeps.
void wait_for_turn(Turns& turns, std::uint32_t step, function_ref<bool()> help);

/// Ends `step`, whose turn it is, and wakes the steps waiting for it.
void end_turn(Turns& turns, std::uint32_t step);

/// Lets another thread ready to run on this core run first, if there is one.
void give_way();

/// Sleeps the calling thread for about `milliseconds`.
void sleep_milliseconds(int milliseconds);

/// The system's own sleep on a word: until `word` may no longer hold `seen` (it may wake early).
void sleep_while_same(std::atomic<std::uint32_t>& word, std::uint32_t seen);

/// Wakes every thread asleep on `word`.
void wake_sleepers(std::atomic<std::uint32_t>& word);
