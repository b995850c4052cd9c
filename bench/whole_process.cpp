// Times whole runs of matchup against `wc -l` on the same page-cached log, interleaved, and
// prints each as a ratio to `wc -l` and to the menu's report, with the peak resident memory of
// each. A ratio is the median of the ratios within each round: a round runs every command once,
// one after the other, so a stretch of time in which the machine runs slower weighs on both
// sides of a ratio alike.
//
//   whole_process [MATCHES...]      default: 10000 100000 1000000 10000000
//
// Then the same for a log of one long line, the export against the report.
#include <fcntl.h>
#include <spawn.h>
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
#include <string_view>
#include <vector>

#include "bench/make_log.h"

namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 31;

struct Command {
  const char* label;
  std::vector<std::string> argv;
  std::string input;     ///< standard input, for matchup
  bool restore = false;  ///< the run appends to the log; cut it back afterwards
  std::vector<double> seconds;
  long peak_kib = -1;
  const char* folder = ".";  ///< where it runs: the same log with bare LF line ends is in lf/
};

void write_file(const fs::path& path, const std::string& bytes, bool sync) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  if (sync) fsync(fd);
  close(fd);
}

// Spawned rather than forked, so that starting a child costs the same however large this
// process is. Returns the child's resource use.
rusage run(std::vector<std::string> argv, const char* label, const char* errors = "/dev/null",
           const char* folder = ".") {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, ".input", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, errors, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&files, folder);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&files);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", label);
    std::exit(1);
  }
  return usage;
}

void time_run(Command& c) {
  const auto start = std::chrono::steady_clock::now();
  run(c.argv, c.label, "/dev/null", c.folder);
  c.seconds.push_back(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// A spawned child's peak includes the memory of the process it was cloned from, so the peak is
// taken through a small static launcher that forks the command afresh.
void measure_peak(Command& c) {
  std::vector<std::string> argv = {PEAK_RSS_EXE};
  argv.insert(argv.end(), c.argv.begin(), c.argv.end());
  run(argv, c.label, (fs::current_path() / ".peak").c_str(), c.folder);
  // The launcher's figure is the last line: the command's own messages (a date not kept, say)
  // come before it on the same stream.
  std::ifstream in(".peak");
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  char* end = nullptr;
  c.peak_kib = std::strtol(last.c_str(), &end, 10);
  if (last.empty() || *end != '\0') c.peak_kib = -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The median over the rounds of `c`'s time over `reference`'s in the same round.
double median_ratio(const Command& c, const Command& reference) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < c.seconds.size(); ++i)
    ratios.push_back(c.seconds[i] / reference.seconds[i]);
  return median(ratios);
}

void measure(const std::string& matchup, long matches) {
  const fs::path dir = fs::temp_directory_path() / ("matchup-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  const fs::path score = "score.txt";
  const off_t log_size = [&] {
    std::string log = make_log(matches);
    write_file(score, log, true);
    // The log's own folder: a log kept before its facts file, whose latest thousand matches
    // were recorded since, as a player's who has just taken this version up.
    write_file("score.meta.txt", make_facts(log, std::max<long>(1, matches - 999)), true);
    const auto size = static_cast<off_t>(log.size());
    std::erase(log, '\r');
    // The same log with a facts file that dates every line, and one whose facts file cannot be
    // written (a folder in its place): recording there keeps no date, as before the facts file.
    fs::create_directories("dated");
    write_file("dated" / score, make_log(matches), true);
    write_file("dated/score.meta.txt", make_facts(make_log(matches)), true);
    fs::create_directories("undated");
    write_file("undated" / score, make_log(matches), true);
    fs::create_directories("undated/score.meta.txt");
    fs::create_directories("lf");
    write_file("lf" / score, log, true);
    // The same log with nothing beside it: the export and the page read no facts file there.
    fs::create_directories("plain");
    write_file("plain" / score, make_log(matches), true);
    return size;
  }();
  const off_t facts_size = static_cast<off_t>(fs::file_size("dated/score.meta.txt"));
  const off_t own_facts_size = static_cast<off_t>(fs::file_size("score.meta.txt"));

  std::vector<Command> commands = {
      {"wc -l", {"wc", "-l", "score.txt"}, "", false, {}, 0},
      {"report, all", {matchup}, "2\nl\na\n", false, {}, 0},
      {"report, b, latest 1000", {matchup}, "2\nb\n1000\n", false, {}, 0},
      {"record one match", {matchup}, "1\nb\nc\n1\nl\n3\n", true, {}, 0},
      {"command report, all", {matchup, "report"}, "", false, {}, 0},
      {"command report, b, 1000",
       {matchup, "report", "--own", "b", "--last", "1000"},
       "",
       false,
       {},
       0},
      {"command matrix", {matchup, "matrix"}, "", false, {}, 0},
      {"command export csv", {matchup, "export"}, "", false, {}, 0},
      {"command report, b", {matchup, "report", "--own", "b"}, "", false, {}, 0},
      {"html", {matchup, "html"}, "", false, {}, 0},
      {"html, b", {matchup, "html", "--own", "b"}, "", false, {}, 0},
      {"command record", {matchup, "record", "b", "c", "win"}, "", true, {}, 0},
      {"report, all, LF line ends", {matchup}, "2\nl\na\n", false, {}, 0, "lf"},
      {"export csv, no facts file", {matchup, "export"}, "", false, {}, 0, "plain"},
      {"export json, no facts file",
       {matchup, "export", "--format", "json"},
       "",
       false,
       {},
       0,
       "plain"},
      {"html, no facts file", {matchup, "html"}, "", false, {}, 0, "plain"},
      // Half the matches of the year, by the facts file read alongside the log.
      {"report --since, all dated",
       {matchup, "report", "--since", "2026-07-01"},
       "",
       false,
       {},
       0,
       "dated"},
      {"report --rival, all dated",
       {matchup, "report", "--rival", "rival3"},
       "",
       false,
       {},
       0,
       "dated"},
      {"export csv, all dated", {matchup, "export"}, "", false, {}, 0, "dated"},
      {"html, all dated", {matchup, "html"}, "", false, {}, 0, "dated"},
      {"export json, all dated",
       {matchup, "export", "--format", "json"},
       "",
       false,
       {},
       0,
       "dated"},
      {"record, all dated", {matchup, "record", "b", "c", "win"}, "", true, {}, 0, "dated"},
      {"record, no date kept", {matchup, "record", "b", "c", "win"}, "", true, {}, 0, "undated"},
  };
  for (int round = -1; round < ROUNDS;
       ++round) {  // round -1 warms the page cache and takes the peaks
    for (Command& c : commands) {
      write_file(".input", c.input, false);
      if (round < 0)
        measure_peak(c);
      else
        time_run(c);
      if (c.restore) {
        // Back to the measured log and facts file, on disk before the next run is timed.
        const auto cut = [](const fs::path& path, off_t size) {
          const int fd = open(path.c_str(), O_WRONLY);
          if (fd < 0) return;
          if (ftruncate(fd, size) != 0) std::perror("ftruncate");
          fsync(fd);
          close(fd);
        };
        cut(fs::path(c.folder) / score, log_size);
        if (std::string_view(c.folder) == "dated") cut("dated/score.meta.txt", facts_size);
        if (std::string_view(c.folder) == ".") cut("score.meta.txt", own_facts_size);
      }
    }
  }
  const Command& wc = commands[0];
  const Command& menu_report = commands[1];
  std::printf("%ld matches, %.1f MB log, wc -l takes %.1f ms\n", matches,
              static_cast<double>(log_size) / 1e6, median(wc.seconds) * 1e3);
  for (const Command& c : commands) {
    std::printf("  %-27s %6.2fx wc -l   %5.2fx menu report   peak RSS %5.2f MiB\n", c.label,
                median_ratio(c, wc), median_ratio(c, menu_report),
                static_cast<double>(c.peak_kib) / 1024.0);
  }
  // What the facts file costs a recording: the same record with its date kept and without.
  const auto labelled = [&](std::string_view label) -> const Command& {
    return *std::find_if(commands.begin(), commands.end(),
                         [&](const Command& c) { return c.label == label; });
  };
  std::printf("  recording with the facts file: %.2fx recording that keeps no date\n",
              median_ratio(labelled("record, all dated"), labelled("record, no date kept")));
  std::fflush(stdout);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
}

// One line of `mib` MiB of NUL bytes, what a crash can leave in a log: the export reads it in
// chunks, each of which must cost what its own bytes cost, so it keeps within a small factor of
// the report, which reads the line once.
void measure_long_line(const std::string& matchup, long mib) {
  const fs::path dir =
      fs::temp_directory_path() / ("matchup-bench-line-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  write_file("score.txt", std::string(static_cast<std::size_t>(mib) << 20, '\0') + "\r\n", true);
  write_file(".input", "", false);
  std::vector<Command> commands = {
      {"wc -l", {"wc", "-l", "score.txt"}, "", false, {}, 0},
      {"command report, all", {matchup, "report"}, "", false, {}, 0},
      {"command export csv", {matchup, "export"}, "", false, {}, 0},
  };
  for (int round = -1; round < ROUNDS; ++round) {
    for (Command& c : commands) {
      if (round < 0)
        measure_peak(c);
      else
        time_run(c);
    }
  }
  std::printf("one line of %ld MiB of NUL bytes, wc -l takes %.1f ms\n", mib,
              median(commands[0].seconds) * 1e3);
  for (const Command& c : commands) {
    std::printf("  %-27s %6.2fx wc -l   %5.2fx command report   peak RSS %5.2f MiB\n", c.label,
                median_ratio(c, commands[0]), median_ratio(c, commands[1]),
                static_cast<double>(c.peak_kib) / 1024.0);
  }
  std::fflush(stdout);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const char* custom = std::getenv("MATCHUP");
  const std::string matchup = custom && *custom ? custom : MATCHUP_EXE;
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000, 1000000, 10000000};
  std::printf("median of %d interleaved rounds, each run as a whole process\n", ROUNDS);
  for (long n : sizes) measure(matchup, n);
  measure_long_line(matchup, 64);
  return 0;
}
