// How many descriptors this process holds open, for the tests that show a request leaves none
// behind. Only where the system lists them in /proc/self/fd.
#pragma once

#include <cstddef>
#include <filesystem>

inline bool can_count_descriptors() { return std::filesystem::is_directory("/proc/self/fd"); }

inline std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}
