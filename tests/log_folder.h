// A fixture for unit tests that need score.txt: each test runs in a fresh current folder,
// since the log always lives in the current one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "log/score_file.h"

class LogFolder : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "matchup-unit-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    close_score_file(file_);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  /// Replaces score.txt with `bytes` and opens it.
  void open_log(const std::string& bytes) {
    std::ofstream(SCORE_FILE_NAME, std::ios::binary) << bytes;
    open_log();
  }
  void open_log() { ASSERT_TRUE(open_score_file(file_)); }

  std::string read_log() const {
    std::ifstream in(SCORE_FILE_NAME, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ScoreFile file_;

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};
