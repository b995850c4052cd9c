// What the log layer's tests make fail or watch among the system calls it makes: fsync,
// ftruncate, write and pread are defined in tests/failing_calls.cpp ahead of the C library's, for
// every test of the program, and do as the real calls do until a test asks otherwise.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <vector>

#include "tests/log_folder.h"

/// Every fsync of a folder by this process.
extern int folder_syncs;

/// The syncs of one watched file, whichever descriptor they come through: the file's size at
/// each, so a test sees what was on disk once the sync returned, and a sync that fails as a
/// failing disk's would, without reaching the disk.
struct WatchedSyncs {
  dev_t device = 0;
  ino_t inode = 0;
  bool watching = false;
  int failing = 0;  ///< the error each sync fails with; 0: none fails
  std::vector<off_t> sizes;
};
extern WatchedSyncs watched;

/// The cuts and writes into a regular file that fail, with this error; 0: none fails.
extern int failing_truncate;
extern int failing_write;
/// When positive, the write into a regular file this many such writes from now fails with ENOSPC,
/// as a disk that fills up between two writes would: lets a test fail the second of two files.
extern int writes_before_failure;

/// When positive, the read this many reads from now fails as a failing disk's would: lets a test
/// fail each read a recording makes in turn, wherever in the file it lies.
extern int reads_before_failure;

// Watches the syncs of score.txt from the moment the test asks.
class SyncedLog : public LogFolder {
 protected:
  void watch(int failing = 0) {
    struct stat st;
    ASSERT_EQ(stat(SCORE_FILE_NAME, &st), 0);
    watched = {st.st_dev, st.st_ino, true, failing, {}};
  }
  void TearDown() override {
    watched = {};
    LogFolder::TearDown();
  }
};
