// Keeps the reason of every skipped test in the folder that MATCHUP_SKIP_REASONS names, one file a
// test, for the test runner's last step to list (tests/skip_reasons.cmake): ctest itself shows a
// skipped test as "Skipped" alone, and prints no output of a test that did not fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class SkipReasons : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { reason_.clear(); }

  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.skipped()) return;
    if (!reason_.empty()) reason_ += ' ';
    reason_ += result.message();
  }

  void OnTestEnd(const testing::TestInfo& test) override {
    const char* folder = std::getenv("MATCHUP_SKIP_REASONS");
    if (!folder || !*folder || !test.result()->Skipped()) return;
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '_');
    std::replace(reason_.begin(), reason_.end(), '\n', ' ');
    std::filesystem::create_directories(folder);
    std::ofstream(std::filesystem::path(folder) / (file + ".txt"))
        << name << ": " << (reason_.empty() ? "no reason given" : reason_) << "\n";
  }

  std::string reason_;
};

// Before main runs the tests; the listener list owns it.
const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new SkipReasons);
  return true;
}();

}  // namespace
