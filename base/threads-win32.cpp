/*
 * Runs work on Win32 threads and lets threads sleep on a 32-bit word. What run_at_once lends its
 * threads lies in its own frame, so it joins each one before returning.
 */
#include <windows.h>

#include <array>

#include "base/threads.h"

namespace {

constexpr std::size_t MOST_THREADS = 64;

struct Start {
  const function_ref<void(std::size_t)>* work;
  std::size_t part;
};

DWORD WINAPI run_part(LPVOID parameter) {
  const Start* start = static_cast<const Start*>(parameter);
  (*start->work)(start->part);
  return 0;
}

}  // namespace

std::size_t core_count() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors == 0 ? 1 : info.dwNumberOfProcessors;
}

void run_at_once(std::size_t count, function_ref<void(std::size_t)> work) {
  std::array<Start, MOST_THREADS> starts{};
  std::array<HANDLE, MOST_THREADS> threads{};
  for (std::size_t part = 1; part < count && part < MOST_THREADS; ++part) {
    // Filled before CreateThread, as the new thread may read its slot at once.
    starts[part] = {&work, part};
    threads[part] = CreateThread(nullptr, 0, run_part, &starts[part], 0, nullptr);
  }
  work(0);
  for (std::size_t part = 1; part < count; ++part) {
    // A null handle marks a thread that failed to start, and parts from 64 on have none: with a
    // count of 66, parts 64 and 65 run here in turn.
    if (part < MOST_THREADS && threads[part]) {
      WaitForSingleObject(threads[part], INFINITE);
      CloseHandle(threads[part]);
    } else {
      work(part);
    }
  }
}

void give_way() { SwitchToThread(); }

void sleep_milliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

void sleep_while_same(std::atomic<std::uint32_t>& word, std::uint32_t seen) {
  WaitOnAddress(&word, &seen, sizeof seen, INFINITE);
}

void wake_sleepers(std::atomic<std::uint32_t>& word) { WakeByAddressAll(&word); }
