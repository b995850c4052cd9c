// The log under hostile conditions: killed processes, a full file system, two writers.
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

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
  std::string a_beats_b = "1\n";
  std::string c_loses_to_d = "1\n";
  for (int i = 0; i < MATCHES; ++i) {
    a_beats_b += "a\nb\n1\n";
    c_loses_to_d += "c\nd\n2\n";
  }
  std::thread other([&] { run_session(dir, c_loses_to_d + "l\n3\n"); });
  run_session(dir, a_beats_b + "l\n3\n");
  other.join();

  const std::string a_tail = stored("戦目       霊夢 vs 魔理沙      勝\n");
  const std::string c_tail = stored("戦目       咲夜 vs アリス      負\n");
  std::istringstream log(dir.read_log());
  int a_lines = 0;
  int c_lines = 0;
  std::vector<int> numbered(2 * MATCHES + 1, 0);
  for (std::string line; std::getline(log, line);) {
    line += '\n';
    ASSERT_GE(line.size(), 5u + a_tail.size()) << line;
    const std::string number = line.substr(0, line.size() - a_tail.size());
    const int n = std::atoi(number.c_str());
    if (n >= 1 && n <= 2 * MATCHES) ++numbered[static_cast<std::size_t>(n)];
    const std::string tail = line.substr(number.size());
    EXPECT_EQ(number.find_first_not_of(" 0123456789"), std::string::npos) << line;
    if (tail == a_tail)
      ++a_lines;
    else if (tail == c_tail)
      ++c_lines;
    else
      ADD_FAILURE() << "torn line: " << line;
  }
  EXPECT_EQ(a_lines, MATCHES);
  EXPECT_EQ(c_lines, MATCHES);
  // Each copy counts the log under the lock it appends under, so no number is given twice.
  for (int n = 1; n <= 2 * MATCHES; ++n) EXPECT_EQ(numbered[static_cast<std::size_t>(n)], 1) << n;
}

// Takes the log's lock as another copy of matchup would, on a descriptor of the test's own:
// a whole-file flock and an open-file-description lock over every byte, so that the test holds
// the lock whichever of the two the program takes. Closing the descriptor lets go of both. -1
// when it cannot be taken.
int hold_log_lock(const std::filesystem::path& log) {
  const int fd = open(log.c_str(), O_RDWR | O_CLOEXEC);
  struct flock every_byte {};
  every_byte.l_type = F_WRLCK;
  every_byte.l_whence = SEEK_SET;  // from 0, with no length: to the end and past it
  if (fd >= 0 && (flock(fd, LOCK_EX) != 0 || fcntl(fd, F_OFD_SETLKW, &every_byte) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Another copy of matchup holding the lock is in the middle of counting or appending: a
// recording waits for it, whatever the timing, and goes in once it is let go.
TEST(RecordedMatch, WaitsWhileAnotherHoldsTheLock) {
  if (!native_build()) GTEST_SKIP() << "the Windows build's lock is not the one this test takes";
  const Scratch dir;
  const std::string before = stored(FIRST + "\n");
  dir.write_log(before);
  const int lock = hold_log_lock(dir.log_path());
  ASSERT_GE(lock, 0) << "the test could not take the lock";
  std::atomic<bool> done = false;
  CommandResult run;
  std::thread record([&] {
    run = run_command(dir, {"record", "c", "d", "loss"});
    done = true;
  });
  // Long enough for a recording that ignored the lock to have finished many times over.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_FALSE(done) << "recorded while the lock was held";
  EXPECT_TRUE(same_bytes(dir.read_log(), before));
  close(lock);
  record.join();
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string second = "    2戦目       咲夜 vs アリス      負";
  EXPECT_TRUE(same_bytes(run.out, console(second + "\n")));
  EXPECT_TRUE(same_bytes(dir.read_log(), before + stored(second + "\n")));
}

// Started with standard output or input closed, the log must not be opened in their place:
// neither the menus written into it nor it read as the player's answers.
TEST(ClosedStreams, NeitherTakeTheLogsPlace) {
  if (!native_build()) GTEST_SKIP() << "descriptors are closed for a native build only";
  const Scratch dir;
  const std::string log = stored(FIRST + "\n1\na\nb\n1\n");  // a log that reads like answers
  for (const int closed : {0, 1}) {
    dir.write_log(log);
    const pid_t pid = fork();
    if (pid == 0) {
      const int input = open("/dev/null", O_RDONLY);
      dup2(input, 0);
      close(closed);
      exec_matchup(dir.path(), {});
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "closed " << closed;
    EXPECT_TRUE(same_bytes(dir.read_log(), log)) << "closed " << closed;
  }
}

// An editor that saves by writing a new file and renaming it over the log, or a player who
// deletes it, while matchup runs: the next match goes to the file now at the path.
TEST(ReplacedLog, NextMatchGoesToTheFileAtThePath) {
  const Scratch dir;
  Running run(dir);
  run.send("1\na\nb\n1\n");
  ASSERT_TRUE(run.wait_for_output_ending(console(text::echo(FIRST) + text::ASK_OWN)));
  const std::string edited = stored(FIRST + "\nhand edit\n");
  write_file(dir.path() / "saved.tmp", edited);
  std::filesystem::rename(dir.path() / "saved.tmp", dir.log_path());
  run.send("c\nd\n2\n");
  const std::string third = "    3戦目       咲夜 vs アリス      負";
  ASSERT_TRUE(run.wait_for_output_ending(console(text::echo(third) + text::ASK_OWN)));
  EXPECT_TRUE(same_bytes(dir.read_log(), edited + stored(third + "\n")));

  std::filesystem::remove(dir.log_path());
  run.send("c\nd\n2\n");
  const std::string first_again = "    1戦目       咲夜 vs アリス      負";
  ASSERT_TRUE(run.wait_for_output_ending(console(text::echo(first_again) + text::ASK_OWN)));
  EXPECT_TRUE(same_bytes(dir.read_log(), stored(first_again + "\n")));
  run.send("l\n3\n");
  EXPECT_EQ(run.wait(), 0);
}

// A log the player may read but not write: both dialogs work, and recording says it could not.
TEST(ReadOnlyLog, ShowsTheReportAndRefusesToRecord) {
  if (!native_build()) GTEST_SKIP() << "the file's permissions are set for a native build";
  const Scratch dir;
  const std::string log = stored(FIRST + "\n");
  dir.write_log(log);
  std::filesystem::permissions(dir.log_path(), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  // Root writes to any file, so the program runs as nobody there, from a copy in the scratch
  // folder, which nobody may then run only where its file system runs programs.
  const bool as_nobody = geteuid() == 0;
  struct statvfs volume;
  if (as_nobody && statvfs(dir.path().c_str(), &volume) == 0 && (volume.f_flag & ST_NOEXEC)) {
    SKIP_OR_FAIL_IN_CI("the temporary folder's file system runs no programs (noexec), and root "
                       "needs the program run there as nobody");
  }
  const SessionResult run =
      run_session(dir, "2\na\na\n1\nc\nd\n2\nl\n3\n", {.as_nobody = as_nobody});
  if (run.status == 125) SKIP_OR_FAIL_IN_CI("root cannot become the user nobody here");
  EXPECT_EQ(run.status, 0);
  const std::string report = "使用キャラ 霊夢\n霊夢 未遭遇\n魔理沙 1勝0敗 勝率100.00%\n"
                             "咲夜 未遭遇\nアリス 未遭遇\nパチュリー 未遭遇\n妖夢 未遭遇\n"
                             "レミリア 未遭遇\n幽々子 未遭遇\n紫 未遭遇\n萃香 未遭遇\n美鈴 未遭遇\n\n";
  EXPECT_TRUE(same_bytes(
      run.out, console(text::MAIN_MENU + text::ASK_SELECTION + text::ASK_COUNT + report +
                       text::MAIN_MENU + text::ASK_MATCH +
                       text::echo("    2戦目       咲夜 vs アリス      負") + text::NOT_RECORDED +
                       text::ASK_OWN + text::BACK + text::MAIN_MENU + text::FAREWELL)));
  EXPECT_TRUE(same_bytes(dir.read_log(), log));
}

}  // namespace
