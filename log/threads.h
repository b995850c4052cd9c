// Running a few pieces of work at once, for reading a large log in parts. The threading calls
// differ between POSIX and Windows (MinGW-w64's win32 thread model has no std::thread).
#pragma once

#include <cstddef>

/// How many threads the machine runs at once; 1 when it cannot tell.
std::size_t core_count();

/// Runs work(context, 0) to work(context, count - 1) at once, part 0 on the calling thread, and
/// returns when every one has finished. A part whose thread cannot be started runs on the
/// calling thread afterwards, so the work is always done whole.
void run_at_once(std::size_t count, void (*work)(void* context, std::size_t part), void* context);
