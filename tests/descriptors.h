// How many descriptors this process holds open on one file, for the tests that show a request
// leaves none behind on the log. Only where the system lists them in /proc/self/fd; the others
// (a fuzzer's symbolizer pipes, the test runner's own) are not counted. Cheap enough to run
// after every input of a fuzzer: one listing, and fstat on each descriptor, no path looked up.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdlib>

inline bool can_count_descriptors() {
  struct stat st;
  return stat("/proc/self/fd", &st) == 0 && S_ISDIR(st.st_mode);
}

inline std::size_t descriptors_open_on(const char* path) {
  struct stat file;
  if (stat(path, &file) != 0) return 0;
  DIR* listing = opendir("/proc/self/fd");
  if (!listing) return 0;
  std::size_t count = 0;
  while (const dirent* entry = readdir(listing)) {
    struct stat open;
    if (entry->d_name[0] == '.' || fstat(std::atoi(entry->d_name), &open) != 0) continue;
    if (open.st_dev == file.st_dev && open.st_ino == file.st_ino) ++count;
  }
  closedir(listing);
  return count;
}
