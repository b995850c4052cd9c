// One scratch folder per fuzzing process, made the current folder on first use; in memory
// where the machine has /dev/shm, since every recorded match is synced to disk.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline void enter_scratch_folder() {
  static const bool entered = [] {
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    std::string pattern = (base / "matchup-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::filesystem::current_path(pattern);
    return true;
  }();
  (void)entered;
}
