// The log under hostile conditions: killed processes, a full file system, two writers.
#include <signal.h>

#include <sstream>
#include <thread>

#include "session.h"
#include "texts.h"

namespace {

const std::string FIRST = "    1戦目       霊夢 vs 魔理沙      勝";

TEST(RecordedMatch, IsOnDiskOnceTheEchoIsShown) {
  if (!native_build()) GTEST_SKIP() << "signals reach the program directly only in a native build";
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
