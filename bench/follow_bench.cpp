// What `matchup serve` pays after one record: the look at the log that takes the new line in and
// the report an event sends, timed against reading the same log whole as the server does at
// its start, interleaved round by round, with the peak resident memory of a process that does
// it, for several log sizes: the ratio should shrink and the memory stay flat as the log grows.
// Then the same with a facts file dating every line and the session and today open: the look at
// both files that takes the line and its record into both windows, against counting both
// windows anew from the files, as serve did after every change before it took them forward.
//
//   follow_bench [MATCHES...]      default: 100000 1000000
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/make_log.h"
#include "forms/report_json.h"
#include "log/facts.h"
#include "log/facts_follower.h"
#include "log/log_follower.h"
#include "log/record_match.h"
#include "serve/dated_windows.h"
#include "serve/live_figures.h"
#include "serve/session_routes.h"
#include "words/texts.h"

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

struct Followed {
  LogFollower follower;
  LiveFigures live;
};

std::string event_of(const Followed& followed) {
  return report_json(*live_report(followed.live, Own{'b'}, {LiveSpan::whole, 0},
                                  unfinished_line(followed.follower)));
}

// The log as the server reads it at its start, with the time it took.
std::string read_fresh(const fs::path& log_path, double& took) {
  Followed fresh;
  const auto start = std::chrono::steady_clock::now();
  if (!start_live_figures(fresh.live, fresh.follower, log_path.string()).status) return {};
  const std::string event = event_of(fresh);
  took = seconds_since(start);
  return event;
}

// An editor's save of the same size: the outcome of the match on line `line` turned, in place.
bool turn_outcome(const fs::path& log_path, long line) {
  std::fstream log(log_path, std::ios::binary | std::ios::in | std::ios::out);
  std::string text;
  for (long i = 0; i <= line && std::getline(log, text);) ++i;
  const std::streamoff behind = log.tellg();
  const std::string win(WIN), loss(LOSS);
  const std::string now = text.substr(text.size() - 1 - win.size(), win.size());
  log.seekp(behind - 1 - static_cast<std::streamoff>(win.size()) - 1);
  log << (now == win ? loss : win);
  return static_cast<bool>(log.flush());
}

bool fail(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  return false;
}

// One log, made beforehand, in a process of its own, so that its peak memory is the
// follower's and not the log generator's.
int measure(const fs::path& log_path, long matches) {
  Followed followed;
  if (!start_live_figures(followed.live, followed.follower, log_path.string()).status) return 1;
  std::vector<double> updates, ratios, rereads, wholes;
  for (int round = 0; round < ROUNDS; ++round) {
    // The record itself, synced to disk, is the command line's cost, not the server's.
    ScoreFile writer;
    if (!open_score_file(writer, log_path.string(), true) ||
        !record_match(writer, Own{'b'}, code_of_index<Opponent>(round % 11), Outcome::win)
             .status.ok()) {
      return 1;
    }
    close_score_file(writer);
    auto start = std::chrono::steady_clock::now();
    if (follow_live_figures(followed.live, followed.follower).change != LogChange::appended) {
      return fail("an append was not taken as one") ? 0 : 1;
    }
    const std::string event = event_of(followed);
    const double update = seconds_since(start);
    double whole = 0;
    if (event != read_fresh(log_path, whole)) return fail("the update's report differs") ? 0 : 1;
    updates.push_back(update);
    ratios.push_back(update / whole);
    wholes.push_back(whole);
    // Saved by an editor, one outcome turned: the look finds it and reads the log whole again.
    if (!turn_outcome(log_path, 1 + round * (matches / ROUNDS))) return 1;
    start = std::chrono::steady_clock::now();
    if (follow_live_figures(followed.live, followed.follower).change != LogChange::rewritten) {
      return fail("an edit in place was not seen") ? 0 : 1;
    }
    const std::string edited = event_of(followed);
    rereads.push_back(seconds_since(start));
    if (edited != read_fresh(log_path, whole)) return fail("the re-read's report differs") ? 0 : 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "  %8ld matches, %5.1f MB: update after one record %7.3f ms, %.4fx reading it "
      "whole (%.1f ms); after an edit %.1f ms; peak RSS %5.2f MiB\n",
      matches, static_cast<double>(fs::file_size(log_path)) / 1e6, median(updates) * 1e3,
      median(ratios), median(wholes) * 1e3, median(rereads) * 1e3,
      static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

// Both windows' events, as the routes send them.
std::string dated_events(const DatedWindows& dated) {
  return dated_report(dated, {Own{'b'}, {LiveSpan::session, 0}}) +
         dated_report(dated, {Own::all, {LiveSpan::today, 0}});
}

// The log and its facts file, in a process of their own: the update after each record against
// counting both windows anew.
int measure_dated(const fs::path& log_path, long matches) {
  Followed followed;
  DatedWindows dated;
  if (!start_live_figures(followed.live, followed.follower, log_path.string()).status) return 1;
  follow_dated_windows(dated, log_path.string(), followed.live, followed.follower,
                       LogChange::replaced, std::time(nullptr));
  if (!dated.followed) return fail("the windows are not taken forward") ? 0 : 1;
  std::vector<double> updates, counts, starts;
  for (int round = 0; round < ROUNDS; ++round) {
    ScoreFile writer;
    if (!open_score_file(writer, log_path.string(), true)) return 1;
    const RecordedMatch recorded =
        record_match(writer, Own{'b'}, code_of_index<Opponent>(round % 11), Outcome::win);
    close_score_file(writer);
    if (!recorded.status.ok() || !recorded.facts.ok()) return 1;
    auto start = std::chrono::steady_clock::now();
    const std::time_t now = std::time(nullptr);
    const FollowResult looked = follow_live_figures(followed.live, followed.follower);
    const DatedLook look = follow_dated_windows(dated, log_path.string(), followed.live,
                                                followed.follower, looked.change, now);
    const std::string events = dated_events(dated);
    updates.push_back(seconds_since(start));
    if (look != DatedLook::taken_in) return fail("a record was not taken in as one") ? 0 : 1;
    DatedWindows anew;
    start = std::chrono::steady_clock::now();
    if (!count_dated_windows(anew, log_path.string(), now)) return 1;
    const std::string counted = dated_events(anew);
    counts.push_back(seconds_since(start));
    if (events != counted) return fail("the windows taken forward differ") ? 0 : 1;
    // Part of counting anew, which serve did not do before it took the windows forward.
    FactsFollower facts;
    start = std::chrono::steady_clock::now();
    start_following_facts(facts, log_path.string());
    starts.push_back(seconds_since(start));
  }
  std::printf(
      "  %8ld matches, %5.1f MB and %5.1f MB of facts, session and today open: update after one "
      "record %7.3f ms, counting both anew %.1f ms (%.4fx), of which %.1f ms the facts' follower's "
      "start\n",
      matches, static_cast<double>(fs::file_size(log_path)) / 1e6,
      static_cast<double>(fs::file_size(facts_path(log_path.string()))) / 1e6,
      median(updates) * 1e3, median(counts) * 1e3, median(updates) / median(counts),
      median(starts) * 1e3);
  return 0;
}

// Runs `--one` or `--dated` on the log at `log_path` in a process of its own; its exit status.
int in_child(const char* self, const char* mode, const fs::path& log_path,
             const std::string& size) {
  const pid_t child = fork();
  if (child == 0) {
    execl("/proc/self/exe", self, mode, log_path.c_str(), size.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--one") return measure(argv[2], std::atol(argv[3]));
  if (argc == 4 && std::string(argv[1]) == "--dated") {
    return measure_dated(argv[2], std::atol(argv[3]));
  }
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
  const auto failed = [&status] { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; };
  for (const std::string& size : sizes) {
    std::ofstream(log_path, std::ios::binary | std::ios::trunc)
        << make_log(std::atol(size.c_str()));
    status = in_child(argv[0], "--one", log_path, size);
    if (failed()) break;
  }
  for (const std::string& size : sizes) {
    if (failed() || std::atol(size.c_str()) > 1000000) break;
    const std::string log = make_log(std::atol(size.c_str()));
    std::ofstream(log_path, std::ios::binary | std::ios::trunc) << log;
    std::ofstream(facts_path(log_path.string()), std::ios::binary | std::ios::trunc)
        << make_facts(log);
    status = in_child(argv[0], "--dated", log_path, size);
  }
  fs::remove_all(dir);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
