// Input that must cost neither memory nor the run: endless lines on the console and logs of any
// bytes and any length.
#include <fstream>
#include <random>

#include "session.h"
#include "texts.h"

namespace {

constexpr std::size_t HUGE_LINE = 256u << 20;

// Sends `before`, then `HUGE_LINE` bytes of one line, then `after`, to a running matchup.
SessionResult run_with_huge_line(const Scratch& dir, const std::string& before,
                                 const std::string& after) {
  Running run(dir, small_memory());
  run.send(before);
  const std::string chunk(1 << 20, '7');
  for (std::size_t sent = 0; sent < HUGE_LINE; sent += chunk.size()) run.send(chunk);
  run.send(after);
  run.close_input();
  run.wait_for_output_ending(console(text::FAREWELL));
  return {run.out(), run.wait()};
}

TEST(HugeInput, LineAtTheMainMenuIsReadPast) {
  const Scratch dir;
  // The line starts with "7", which no menu takes: the program ends after reading all of it.
  const SessionResult run = run_with_huge_line(dir, "", "\n1\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(same_bytes(run.out, console(text::MAIN_MENU + text::FAREWELL)));
}

TEST(HugeInput, LineAtTheCountEntryIsReadPast) {
  const Scratch dir;
  dir.write_log(stored("    1戦目       霊夢 vs 魔理沙      勝\n"));
  // 256 MiB of sevens: the first 39 are a count larger than the log, the rest is dropped, and
  // the next line is an answer to the main menu again.
  const SessionResult run = run_with_huge_line(dir, "2\na\n", "\n3\n");
  EXPECT_EQ(run.status, 0);
  const std::string report =
      "使用キャラ 霊夢\n霊夢 未遭遇\n魔理沙 1勝0敗 勝率100.00%\n"
      "咲夜 未遭遇\nアリス 未遭遇\nパチュリー 未遭遇\n妖夢 未遭遇\n"
      "レミリア 未遭遇\n幽々子 未遭遇\n紫 未遭遇\n萃香 未遭遇\n美鈴 未遭遇\n\n";
  EXPECT_TRUE(same_bytes(run.out, console(text::MAIN_MENU + text::ASK_SELECTION + text::ASK_COUNT +
                                          report + text::MAIN_MENU + text::FAREWELL)));
}

// Every byte value somewhere: NUL, lone CR, 0x80 to 0xFF, names and outcomes cut in half.
std::string every_byte_log(std::size_t size, bool with_line_ends) {
  std::mt19937 random(3);
  const std::string written = stored("    1戦目       霊夢 vs 魔理沙      勝\n");
  std::string log;
  log.reserve(size + 512);
  while (log.size() < size) {
    if (random() % 8 == 0) log += written;
    const char c = static_cast<char>(random() % 256);
    if (c == '\x1a' || (!with_line_ends && c == '\n')) continue;
    log += c;
  }
  for (int c = 0; c < 256; ++c) log += static_cast<char>(c);  // the 0x1A hides what follows
  log += written;
  return log;
}

struct LogCase {
  const char* name;
  std::size_t size;
  bool with_line_ends;
  friend void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }
};

class HostileLog : public testing::TestWithParam<LogCase> {};

TEST_P(HostileLog, GivesTheWholeReportInLittleMemory) {
  const Scratch dir;
  dir.write_log(every_byte_log(GetParam().size, GetParam().with_line_ends));
  const SessionResult run = run_session(dir, "2\nl\na\n1\nb\nc\n1\nl\n3\n", small_memory());
  EXPECT_EQ(run.status, 0);
  const std::string out = run.out;
  std::size_t opponents = 0;
  for (const char* name : {"霊夢 ", "魔理沙 ", "咲夜 ", "アリス ", "パチュリー ", "妖夢 ",
                           "レミリア ", "幽々子 ", "紫 ", "萃香 ", "美鈴 "}) {
    std::string line_start = sjis(name);
    line_start.insert(line_start.begin(), '\n');
    opponents += out.find(line_start) != std::string::npos;
  }
  EXPECT_EQ(opponents, 11u);
  EXPECT_TRUE(std::string_view(out).ends_with(console(text::MAIN_MENU + text::FAREWELL)));
  EXPECT_NE(out.find(console(text::ASK_OWN)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Logs, HostileLog,
                         testing::Values(LogCase{"EveryByteValue", 4096, true},
                                         LogCase{"HundredMegabytes", 100u << 20, true},
                                         LogCase{"HundredMegabytesInOneLine", 100u << 20, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
