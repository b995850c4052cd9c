#include "app/console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/shift_jis.h"

namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct StreamCase {
  const char* name;
  const char* setting;  ///< MATCHUP_ENCODING, or nullptr for none
  bool utf8;
  friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
};

class ConsoleStreams : public testing::TestWithParam<StreamCase> {};

// Both streams go to files, so only the setting can ask for UTF-8. Each run is a fresh process,
// since the console decides its encoding once.
TEST_P(ConsoleStreams, ConvertTheProgramsTextsAndLeaveRawBytes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Named per case: the cases may run side by side.
  const std::filesystem::path dir = testing::TempDir();
  const std::string name = std::string("matchup-console-") + GetParam().name;
  const std::filesystem::path out = dir / (name + "-out");
  const std::filesystem::path err = dir / (name + "-err");
  const std::string menu = *cp932_from_utf8("1:勝敗カウント　2:勝率出力\n");
  const std::string raw = "霊夢,1\n";  // UTF-8 already, as CSV is
  EXPECT_EXIT(
      {
        if (GetParam().setting) {
          setenv("MATCHUP_ENCODING", GetParam().setting, 1);
        } else {
          unsetenv("MATCHUP_ENCODING");
        }
        if (!std::freopen(out.c_str(), "wb", stdout) || !std::freopen(err.c_str(), "wb", stderr)) {
          std::_Exit(2);
        }
        print(menu);
        print_bytes(raw);
        print_error(menu);
        flush_console();
        std::exit(console_is_utf8() ? 10 : 11);
      },
      testing::ExitedWithCode(GetParam().utf8 ? 10 : 11), "");
  const std::string shown = GetParam().utf8 ? "1:勝敗カウント　2:勝率出力\n" : menu;
  EXPECT_EQ(read_file(out), shown + raw);
  EXPECT_EQ(read_file(err), shown);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
}

INSTANTIATE_TEST_SUITE_P(Settings, ConsoleStreams,
                         testing::Values(StreamCase{"NoSetting", nullptr, false},
                                         StreamCase{"ForcedUtf8", "utf-8", true},
                                         StreamCase{"ForcedShiftJis", "shift_jis", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
