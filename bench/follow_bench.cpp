// What `matchup serve` pays after one record: the look at the log that takes the new line in and
// the report an event sends, timed against reading the same log whole as the server does at
// its start, interleaved round by round, with the peak resident memory of a process that does
// it, for several log sizes: the ratio should shrink and the memory stay flat as the log grows.
//
//   follow_bench [MATCHES...]      default: 100000 1000000
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/make_log.h"
#include "log/record_match.h"
#include "serve/log_follower.h"
#include "forms/report_json.h"

namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 31;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One log, made beforehand, in a process of its own, so that its peak memory is the
// follower's and not the log generator's.
int measure(const fs::path& log_path, long matches) {
  FollowedLog followed;
  if (start_following(followed, log_path.string()) == LogChange::failed) return 1;
  std::vector<double> ratios;
  std::vector<double> updates;
  for (int round = 0; round < ROUNDS; ++round) {
    // The record itself, synced to disk, is the command line's cost, not the server's.
    ScoreFile writer;
    if (!open_score_file(writer, log_path.string(), true) ||
        !record_match(writer, 'b', static_cast<char>('a' + round % 11), WIN_CODE).status.ok()) {
      return 1;
    }
    close_score_file(writer);
    auto start = std::chrono::steady_clock::now();
    if (follow_log(followed) != LogChange::changed) return 1;
    const std::string event = report_json(
        *live_report(followed.live, 'b', {LiveSpan::whole, 0}, followed.pending));
    const double update = seconds_since(start);
    FollowedLog fresh;
    start = std::chrono::steady_clock::now();
    if (start_following(fresh, log_path.string()) == LogChange::failed) return 1;
    const std::string whole_event =
        report_json(*live_report(fresh.live, 'b', {LiveSpan::whole, 0}, fresh.pending));
    const double whole = seconds_since(start);
    if (event != whole_event) {
      std::fprintf(stderr, "the update's report differs from the whole reading's\n");
      return 1;
    }
    if (followed.whole_readings != 1) {
      std::fprintf(stderr, "an append made the follower read the log whole\n");
      return 1;
    }
    updates.push_back(update);
    ratios.push_back(update / whole);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  %8ld matches, %5.1f MB: update after one record %7.3f ms, %.4fx reading it "
              "whole; peak RSS %5.2f MiB\n",
              matches, static_cast<double>(fs::file_size(log_path)) / 1e6,
              median(updates) * 1e3, median(ratios), static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--one") return measure(argv[2], std::atol(argv[3]));
  std::vector<std::string> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(argv[i]);
  if (sizes.empty()) sizes = {"100000", "1000000"};
  std::printf("serve: median of %d rounds, the look and the event's report after one record\n",
              ROUNDS);
  std::fflush(stdout);
  const fs::path dir = fs::temp_directory_path() / ("matchup-follow-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path log_path = dir / "score.txt";
  int status = 0;
  for (const std::string& size : sizes) {
    std::ofstream(log_path, std::ios::binary | std::ios::trunc) << make_log(std::atol(size.c_str()));
    const pid_t child = fork();
    if (child == 0) {
      execl("/proc/self/exe", argv[0], "--one", log_path.c_str(), size.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) break;
  }
  fs::remove_all(dir);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
