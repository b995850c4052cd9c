// How many descriptors this process holds open on one file, for the tests that show a request
// leaves none behind on the log. Only where the system lists them in /proc/self/fd; the others
// (a fuzzer's symbolizer pipes, the test runner's own) are not counted.
#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

inline bool can_count_descriptors() { return std::filesystem::is_directory("/proc/self/fd"); }

inline std::size_t descriptors_open_on(const std::filesystem::path& file) {
  std::size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    // Each entry stands for the file it is open on: equivalent() compares what both name.
    if (std::filesystem::equivalent(entry.path(), file, error)) ++count;
  }
  return count;
}
