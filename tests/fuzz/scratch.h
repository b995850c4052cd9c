// One scratch folder per fuzzing process, made the current folder on first use; in memory
// where the machine has /dev/shm, since every recorded match is synced to disk.
#pragma once

#include <filesystem>

#include "tests/scratch.h"

inline void enter_scratch_folder() {
  static const bool entered = [] {
    const std::filesystem::path shm = "/dev/shm";
    std::filesystem::current_path(make_scratch_folder(
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()));
    return true;
  }();
  (void)entered;
}
