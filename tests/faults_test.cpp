// The log under hostile conditions: killed processes, a full file system, two writers.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "log/file.h"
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
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8k") != 0) {
      _exit(NO_NAMESPACE);
    }
    { std::ofstream(disk / "score.txt", std::ios::binary) << log; }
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
  EXPECT_TRUE(
      same_bytes(read_file(dir.path() / "out"),
                 console(text::MAIN_MENU + text::ASK_MATCH +
                         text::echo("  205戦目       咲夜 vs アリス      負") + text::NOT_RECORDED +
                         text::ASK_OWN + text::BACK + text::MAIN_MENU + text::FAREWELL)));
  EXPECT_TRUE(same_bytes(read_file(dir.path() / "after"), log));
}

// The log holds whole lines only, each tail (a line without its number) as often as `tails`
// says, and each number from 1 to their sum exactly once.
void expect_each_match_once(const std::string& log,
                            const std::vector<std::pair<std::string, int>>& tails) {
  std::size_t total = 0;
  for (const auto& [tail, count] : tails) total += static_cast<std::size_t>(count);
  std::vector<int> seen(tails.size(), 0);
  std::vector<int> numbered(total + 1, 0);
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    line += '\n';
    std::size_t kind = 0;
    while (kind < tails.size() && !line.ends_with(tails[kind].first)) ++kind;
    if (kind == tails.size()) {
      ADD_FAILURE() << "torn line: " << line;
      continue;
    }
    ++seen[kind];
    const std::string number = line.substr(0, line.size() - tails[kind].first.size());
    EXPECT_EQ(number.find_first_not_of(" 0123456789"), std::string::npos) << line;
    const std::size_t n = static_cast<std::size_t>(std::atoi(number.c_str()));
    if (n >= 1 && n <= total) ++numbered[n];
  }
  for (std::size_t kind = 0; kind < tails.size(); ++kind) {
    EXPECT_EQ(seen[kind], tails[kind].second) << "lost or repeated: " << tails[kind].first;
  }
  // Each copy counts the log under the lock it appends under, so no number is given twice.
  for (std::size_t n = 1; n <= total; ++n) EXPECT_EQ(numbered[n], 1) << n;
}

const std::string A_TAIL = stored("戦目       霊夢 vs 魔理沙      勝\n");
const std::string C_TAIL = stored("戦目       咲夜 vs アリス      負\n");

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
  expect_each_match_once(dir.read_log(), {{A_TAIL, MATCHES}, {C_TAIL, MATCHES}});
}

// The Linux build recording from the command line beside the build under test, which records
// through its menus: under Wine, the Windows build and the Linux one on one log. Each must see
// the other's lock, and each append must land at the end.
// The command lines begin once the menus have begun to record and go on until they end, so that
// the two overlap however slowly Wine starts.
TEST(RecordedMatch, TheLinuxBuildBesideItNeitherLosesNorRepeatsANumber) {
  const Scratch dir;
  constexpr int MATCHES = 300;
  std::string a_beats_b = "1\n";
  for (int i = 0; i < MATCHES; ++i) a_beats_b += "a\nb\n1\n";
  std::atomic<bool> menus_done = false;
  std::thread menus([&] {
    run_session(dir, a_beats_b + "l\n3\n");
    menus_done = true;
  });
  while (!menus_done && read_file(dir.log_path()).empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int beside = 0;
  const Environment linux_build = {"MATCHUP_COMMAND=" MATCHUP_EXE};
  // Bounded, should the menus never end.
  while (!menus_done && beside < 20000) {
    const CommandResult run = run_command(dir, {"record", "c", "d", "loss"}, "", linux_build);
    ASSERT_EQ(run.status, 0) << run.err;
    ++beside;
  }
  menus.join();
  EXPECT_GT(beside, 0);
  std::cout << "the Linux build recorded " << beside << " matches beside the menus' " << MATCHES
            << "\n";
  expect_each_match_once(dir.read_log(), {{A_TAIL, MATCHES}, {C_TAIL, beside}});
}

// The lock another copy of matchup takes on the log, held by the test.
class HeldLock {
 public:
  // Close-on-exec: a copy of the descriptor in the program run would hold the lock for it.
  explicit HeldLock(const std::filesystem::path& log) : fd_(open(log.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = LOCK_OFFSET;
    range.l_len = LOCK_LENGTH;
    held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &range) == 0;
    struct stat st;
    if (fd_ >= 0 && fstat(fd_, &st) == 0) inode_ = st.st_ino;
  }
  ~HeldLock() { release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  bool held() const { return held_; }
  /// True when some process waits in the kernel for a lock on the file, as the Linux build
  /// does; Wine's server waits for the Windows build's lock in its own way, unseen here.
  bool awaited() const {
    std::ifstream locks("/proc/locks");
    const std::string file = std::string(":").append(std::to_string(inode_)).append(" ");
    for (std::string line; std::getline(locks, line);) {
      if (line.find("->") != std::string::npos && line.find(file) != std::string::npos) return true;
    }
    return false;
  }
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool held_ = false;
  ino_t inode_ = 0;
};

// Another copy of matchup holding the lock is in the middle of counting or appending: a
// recording waits for it, whatever the timing, and goes in once it is let go.
TEST(RecordedMatch, WaitsWhileAnotherHoldsTheLock) {
  const Scratch dir;
  const std::string before = stored(FIRST + "\n");
  dir.write_log(before);
  HeldLock lock(dir.log_path());
  ASSERT_TRUE(lock.held()) << "the test could not take the lock";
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
  lock.release();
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

enum class Meanwhile { replaced, deleted };

struct LockWaitCase {
  const char* name;
  std::vector<std::string> args;
  Meanwhile meanwhile;
  std::string out;
  std::string err;
  int status;
  std::optional<std::string> log_after;  ///< none: no log at the path
  std::string input = "";                ///< the answers, for the menus (no arguments)
  friend void PrintTo(const LockWaitCase& c, std::ostream* os) { *os << c.name; }
};

class LockWait : public testing::TestWithParam<LockWaitCase> {};

const std::string SECOND = "    2戦目       咲夜 vs アリス      負";

// Another copy holds the lock while this one waits to record or undo, and the log is replaced
// by a copy of itself (as an editor or a sync tool saves) or deleted meanwhile. Once the lock is
// free, the match goes into the file at the path, numbered after its lines, exactly once; undo
// cuts the line there, or says that the log is gone.
TEST_P(LockWait, ActsOnTheFileAtThePathOnceTheLockIsFree) {
  const LockWaitCase& c = GetParam();
  const Scratch dir;
  const std::string log = stored(FIRST + "\n" + SECOND + "\n");
  dir.write_log(log);
  HeldLock lock(dir.log_path());
  ASSERT_TRUE(lock.held());
  CommandResult run;
  std::thread waiting([&] { run = run_command(dir, c.args, c.input); });
  if (native_build()) {
    bool seen = false;
    for (int i = 0; i < 1000 && !(seen = lock.awaited()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(seen) << "the program never waited for the lock";
  } else {
    std::this_thread::sleep_for(std::chrono::seconds(3));  // time for Wine to start it
  }
  if (c.meanwhile == Meanwhile::replaced) {
    write_file(dir.path() / "copy.tmp", log);
    std::filesystem::rename(dir.path() / "copy.tmp", dir.log_path());
  } else {
    std::filesystem::remove(dir.log_path());
  }
  lock.release();
  waiting.join();
  EXPECT_EQ(run.status, c.status);
  EXPECT_TRUE(same_bytes(run.out, console(c.out)));
  EXPECT_TRUE(same_bytes(run.err, console(c.err)));
  if (c.log_after) {
    EXPECT_TRUE(same_bytes(dir.read_log(), stored(*c.log_after)));
  } else {
    EXPECT_FALSE(std::filesystem::exists(dir.log_path())) << "a log was created";
  }
}

const std::string THIRD = "    3戦目 パチュリー vs 妖夢        勝";

INSTANTIATE_TEST_SUITE_P(
    Cases, LockWait,
    testing::Values(
        LockWaitCase{"RecordIntoAReplacedLog",
                     {"record", "e", "f", "win"},
                     Meanwhile::replaced,
                     THIRD + "\n",
                     "",
                     0,
                     FIRST + "\n" + SECOND + "\n" + THIRD + "\n"},
        // A log deleted is begun anew, as the first match after a deletion begins it.
        LockWaitCase{"RecordIntoADeletedLog",
                     {"record", "e", "f", "win"},
                     Meanwhile::deleted,
                     "    1戦目 パチュリー vs 妖夢        勝\n",
                     "",
                     0,
                     "    1戦目 パチュリー vs 妖夢        勝\n"},
        // The menus opened the log before the wait, and record into the file at the path after.
        LockWaitCase{"MenusRecordIntoAReplacedLog",
                     {},
                     Meanwhile::replaced,
                     text::MAIN_MENU + text::ASK_MATCH + text::echo(THIRD) + text::ASK_OWN +
                         text::BACK + text::MAIN_MENU + text::FAREWELL,
                     "",
                     0,
                     FIRST + "\n" + SECOND + "\n" + THIRD + "\n",
                     "1\ne\nf\n1\nl\n3\n"},
        LockWaitCase{"UndoInAReplacedLog",
                     {"undo", "--yes"},
                     Meanwhile::replaced,
                     "取り消しました:\n" + SECOND + "\n",
                     "",
                     0,
                     FIRST + "\n"},
        LockWaitCase{"UndoInADeletedLog",
                     {"undo", "--yes"},
                     Meanwhile::deleted,
                     "",
                     "score.txt: 確認の間に記録がなくなったので取り消しません\n",
                     1,
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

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
    SKIP_OR_FAIL_IN_CI(
        "the temporary folder's file system runs no programs (noexec), and root "
        "needs the program run there as nobody");
  }
  const SessionResult run =
      run_session(dir, "2\na\na\n1\nc\nd\n2\nl\n3\n", {.as_nobody = as_nobody});
  if (run.status == 125) SKIP_OR_FAIL_IN_CI("root cannot become the user nobody here");
  EXPECT_EQ(run.status, 0);
  const std::string report =
      "使用キャラ 霊夢\n霊夢 未遭遇\n魔理沙 1勝0敗 勝率100.00%\n"
      "咲夜 未遭遇\nアリス 未遭遇\nパチュリー 未遭遇\n妖夢 未遭遇\n"
      "レミリア 未遭遇\n幽々子 未遭遇\n紫 未遭遇\n萃香 未遭遇\n美鈴 未遭遇\n\n";
  EXPECT_TRUE(same_bytes(
      run.out,
      console(text::MAIN_MENU + text::ASK_SELECTION + text::ASK_COUNT + report + text::MAIN_MENU +
              text::ASK_MATCH + text::echo("    2戦目       咲夜 vs アリス      負") +
              text::NOT_RECORDED + text::ASK_OWN + text::BACK + text::MAIN_MENU + text::FAREWELL)));
  EXPECT_TRUE(same_bytes(dir.read_log(), log));
}

}  // namespace
