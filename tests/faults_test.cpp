// The log under hostile conditions: killed processes, a full file system, two writers.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "session.h"
#include "texts.h"

namespace {

const std::string FIRST = "    1戦目       霊夢 vs 魔理沙      勝";

TEST(RecordedMatch, IsOnDiskOnceTheEchoIsShown) {
  const Scratch dir;
  std::string expected_log;
  for (int match = 1; match <= 3; ++match) {
    Running run(dir);
    run.send("1\nf\ng\n2\n");
    std::ostringstream line;
    line << "    " << match << "戦目       妖夢 vs レミリア    負";
    ASSERT_TRUE(run.wait_for_output_ending(console(text::echo(line.str()) + text::ASK_OWN)));
    run.kill_now();
    EXPECT_EQ(run.wait(), -1);
    expected_log += line.str() + "\n";
    EXPECT_TRUE(same_bytes(dir.read_log(), stored(expected_log))) << "after match " << match;
  }
}

TEST(RecordedMatch, FailedAppendIsReportedAndUndone) {
  if (!native_build()) GTEST_SKIP() << "process limits apply only to a native build";
  const Scratch dir;
  const std::string before = stored(FIRST + "\n");
  dir.write_log(before);
  // Room for ten more bytes: the 40-byte line could only be written in part.
  const Limits limits{.file_size = static_cast<long>(before.size()) + 10};
  const SessionResult run = run_session(dir, "1\nc\nd\n2\nl\n3\n", limits);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(same_bytes(
      run.out, console(text::MAIN_MENU + text::ASK_MATCH +
                       text::echo("    2戦目       咲夜 vs アリス      負") + text::NOT_RECORDED +
                       text::ASK_OWN + text::BACK + text::MAIN_MENU + text::FAREWELL)));
  EXPECT_TRUE(same_bytes(dir.read_log(), before));
}

TEST(RecordedMatch, FailedAppendAlsoUndoesTheClosedLastLine) {
  if (!native_build()) GTEST_SKIP() << "process limits apply only to a native build";
  const Scratch dir;
  const std::string before = sjis(FIRST);
  dir.write_log(before);
  const SessionResult run =
      run_session(dir, "1\nc\nd\n2\nl\n3\n", {.file_size = static_cast<long>(before.size())});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(console(text::NOT_RECORDED)), std::string::npos);
  EXPECT_TRUE(same_bytes(dir.read_log(), before));
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Exit codes of the child that sets up the full disk.
constexpr int NO_NAMESPACE = 77;
constexpr int SETUP_FAILED = 78;

// In a child with a mount namespace of its own: mounts an 8 KiB tmpfs on `disk`, fills it with
// `log` and runs matchup there. The log as matchup left it is copied to `after`; the output goes
// to `out`. Returns the child's exit code: matchup's status, or one of the codes above.
int run_on_full_disk(const std::filesystem::path& disk, const std::string& log,
                     const std::filesystem::path& input, const std::filesystem::path& out,
                     const std::filesystem::path& after) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8k") != 0) {
      _exit(NO_NAMESPACE);
    }
    {
      std::ofstream(disk / "score.txt", std::ios::binary) << log;
    }
    if (std::filesystem::file_size(disk / "score.txt") != log.size()) _exit(SETUP_FAILED);
    const pid_t run = fork();
    if (run == 0) {
      if (!std::freopen(input.c_str(), "rb", stdin) || !std::freopen(out.c_str(), "wb", stdout)) {
        _exit(126);
      }
      exec_matchup(disk, {});
    }
    int status = 0;
    waitpid(run, &status, 0);
    std::ofstream(after, std::ios::binary) << read_file(disk / "score.txt");
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : SETUP_FAILED);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : SETUP_FAILED;
}

TEST(RecordedMatch, FullDiskIsReportedAndUndone) {
  if (!native_build()) GTEST_SKIP() << "the mount namespace is set up for a native build only";
  const Scratch dir;
  std::filesystem::create_directory(dir.path() / "disk");
  // 204 lines fill all but 32 bytes of the disk's second and last page: the next line can only
  // be written in part.
  std::string log;
  for (int n = 1; n <= 204; ++n) log += stored(FIRST + "\n");
  std::ofstream(dir.path() / "input", std::ios::binary) << "1\nc\nd\n2\nl\n3\n";
  const int status = run_on_full_disk(dir.path() / "disk", log, dir.path() / "input",
                                      dir.path() / "out", dir.path() / "after");
  if (status == NO_NAMESPACE) {
    SKIP_OR_FAIL_IN_CI("no private mount namespace with a tmpfs here (needs root)");
  }
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(same_bytes(read_file(dir.path() / "out"),
                         console(text::MAIN_MENU + text::ASK_MATCH +
                                 text::echo("  205戦目       咲夜 vs アリス      負") +
                                 text::NOT_RECORDED + text::ASK_OWN + text::BACK +
                                 text::MAIN_MENU + text::FAREWELL)));
  EXPECT_TRUE(same_bytes(read_file(dir.path() / "after"), log));
}

TEST(RecordedMatch, TwoCopiesAppendingAtOnceNeverTearALine) {
  const Scratch dir;
  constexpr int MATCHES = 300;
  std::string reimu = "1\n";
  std::string sakuya = "1\n";
  for (int i = 0; i < MATCHES; ++i) {
    reimu += "a\nb\n1\n";
    sakuya += "c\nd\n2\n";
  }
  std::thread other([&] { run_session(dir, sakuya + "l\n3\n"); });
  run_session(dir, reimu + "l\n3\n");
  other.join();

  const std::string reimu_tail = stored("戦目       霊夢 vs 魔理沙      勝\n");
  const std::string sakuya_tail = stored("戦目       咲夜 vs アリス      負\n");
  std::istringstream log(dir.read_log());
  int reimu_lines = 0;
  int sakuya_lines = 0;
  for (std::string line; std::getline(log, line);) {
    line += '\n';
    ASSERT_GE(line.size(), 5u + reimu_tail.size()) << line;
    const std::string number = line.substr(0, line.size() - reimu_tail.size());
    const std::string tail = line.substr(number.size());
    EXPECT_EQ(number.find_first_not_of(" 0123456789"), std::string::npos) << line;
    if (tail == reimu_tail)
      ++reimu_lines;
    else if (tail == sakuya_tail)
      ++sakuya_lines;
    else
      ADD_FAILURE() << "torn line: " << line;
  }
  EXPECT_EQ(reimu_lines, MATCHES);
  EXPECT_EQ(sakuya_lines, MATCHES);
}

}  // namespace
