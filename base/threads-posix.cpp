#include <sched.h>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <time.h>

#include <cerrno>
#include <climits>

#include <array>
#include <system_error>
#include <thread>

#include "base/threads.h"

namespace {
constexpr std::size_t MOST_THREADS = 64;
}

std::size_t core_count() {
#if defined(__linux__)
  // The cores this process may run on: a container or taskset may allow fewer than the machine
  // has, and more threads than those only wait for each other.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int cores = CPU_COUNT(&allowed);
    return cores > 0 ? static_cast<std::size_t>(cores) : 1;
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

void run_at_once(std::size_t count, function_ref<void(std::size_t)> work) {
  std::array<std::thread, MOST_THREADS> threads;
  std::array<bool, MOST_THREADS> started{};
  for (std::size_t part = 1; part < count && part < MOST_THREADS; ++part) {
    // std::thread reports a failed start by throwing; the program itself throws nothing.
    try {
      threads[part] = std::thread(work, part);
      started[part] = true;
    } catch (const std::system_error&) {
    }
  }
  work(0);
  for (std::size_t part = 1; part < count; ++part) {
    if (part < MOST_THREADS && started[part]) {
      threads[part].join();
    } else {
      work(part);
    }
  }
}

void give_way() { sched_yield(); }

void sleep_milliseconds(int milliseconds) {
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// The futex itself where there is one: the proxy wait the C++ library puts in front of it for
// words it cannot wait on directly has lost wake-ups in some releases.
void sleep_while_same(std::atomic<std::uint32_t>& word, std::uint32_t seen) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr,
          nullptr, 0);
#else
  word.wait(seen, std::memory_order_acquire);
#endif
}

void wake_sleepers(std::atomic<std::uint32_t>& word) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
#else
  word.notify_all();
#endif
}
