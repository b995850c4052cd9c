// A fixture for unit tests that need score.txt: each test runs in a fresh current folder,
// since the log lives in the current one.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "log/score_file.h"
#include "tests/scratch.h"

class LogFolder : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    close_score_file(file_);
    std::filesystem::current_path(previous_);
  }

  /// Replaces score.txt with `bytes` and opens it.
  void open_log(const std::string& bytes) {
    close_score_file(file_);
    write_file(SCORE_FILE_NAME, bytes);
    open_log();
  }
  void open_log() { ASSERT_TRUE(open_score_file(file_)); }

  std::string read_log() const { return read_file(SCORE_FILE_NAME); }

  /// Counts the bytes read from the open log from now on, until it is opened again.
  std::atomic<std::int64_t>& count_bytes_read() {
    bytes_read_ = 0;
    file_.handle.bytes_read = &bytes_read_;
    return bytes_read_;
  }

  Scratch dir_;
  std::atomic<std::int64_t> bytes_read_{0};
  ScoreFile file_;

 private:
  std::filesystem::path previous_;
};
