// Runs the built matchup in a scratch folder and compares what it printed and stored.
// Expected texts are written in UTF-8 and converted to Shift_JIS before any comparison.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/scratch.h"
#include "tests/shift_jis.h"

/// `utf8` as the console shows it: Shift_JIS, with CR LF line ends where the build under test
/// prints them (MATCHUP_CONSOLE_CRLF set).
std::string console(std::string_view utf8);

/// Bytes that go out as they are (CSV, JSON), with the line ends of the build under test.
std::string console_bytes(std::string_view bytes);

/// `utf8` as score.txt stores it: Shift_JIS with CR LF line ends.
std::string stored(std::string_view utf8);

/// Byte equality that, on failure, shows both sides decoded to UTF-8 with odd bytes escaped.
testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected);

struct Limits {
  long file_size = -1;      ///< RLIMIT_FSIZE in bytes
  long address_space = -1;  ///< RLIMIT_AS in bytes
  /// Run as the unprivileged user nobody (the test must be root), from a copy of the program in
  /// the scratch folder; exit status 125 when this process cannot become nobody.
  bool as_nobody = false;
};

/// A limit on memory that shows a run needs only a little of it; none for a sanitizer build,
/// whose runtime reserves far more address space than it uses, nor for a build under Wine.
Limits small_memory();

/// Skips the test with `why`; under CI, where every fault test must run, fails it instead.
#define SKIP_OR_FAIL_IN_CI(why)                                   \
  do {                                                            \
    if (std::getenv("CI")) FAIL() << "cannot run in CI: " << why; \
    GTEST_SKIP() << why;                                          \
  } while (0)

/// The environment for a run with the clock frozen by libfaketime at `clock`, a local time of
/// `zone` ("2026-12-25 16:45:03"); skips the test, saying why, where libfaketime cannot set the
/// clock (not a native build, a sanitized one, not installed: in CI, fails it instead).
#define ENVIRONMENT_AT_CLOCK_OR_SKIP(environment, zone, clock)                                \
  do {                                                                                        \
    if (!native_build()) GTEST_SKIP() << "libfaketime sets the clock of a native build only"; \
    if (sanitized_build())                                                                    \
      GTEST_SKIP() << "libfaketime cannot be preloaded ahead of the sanitizers";              \
    if (!std::filesystem::exists(LIBFAKETIME)) {                                              \
      SKIP_OR_FAIL_IN_CI("libfaketime is not installed (faketime)");                          \
    }                                                                                         \
    (environment) = shift_jis_locale();                                                       \
    (environment).push_back(std::string("TZ=") + (zone));                                     \
    (environment).push_back(std::string("LD_PRELOAD=") + LIBFAKETIME);                        \
    (environment).push_back(std::string("FAKETIME=") + (clock));                              \
  } while (0)

/// Where Debian keeps libfaketime.
inline constexpr const char* LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

struct SessionResult {
  std::string out;
  int status = -1;  ///< exit status, or -1 when the program did not exit normally
};

/// Runs matchup in `dir` with `input` as standard input until it exits.
/// Settings added to matchup's environment, as "NAME=VALUE", or "NAME" to unset it.
using Environment = std::vector<std::string>;

SessionResult run_session(const Scratch& dir, std::string_view input, Limits limits = {},
                          const Environment& environment = {});

struct CommandResult {
  std::string out;
  std::string err;
  int status = -1;
};

/// The locale the command line is run under unless a test says otherwise: natively a
/// Shift_JIS one (the name decides, installed or not), so that its text comes out in the bytes
/// the Windows build writes into a pipe, which console() gives; under Wine nothing is changed.
Environment shift_jis_locale();

/// Runs `matchup ARGS...` in `dir` with `input` as standard input (never a terminal) until it
/// exits, capturing both output streams.
CommandResult run_command(const Scratch& dir, const std::vector<std::string>& args,
                          std::string_view input = "",
                          const Environment& environment = shift_jis_locale());

/// Runs `matchup ARGS...` in `dir` on a terminal of the test's own, a pseudo-terminal as a
/// terminal window would give it: standard input and output are the terminal, standard error a
/// pipe. `input` is typed at once; echo and output processing are off, so that `out` is the
/// program's bytes alone. The terminal shows colours (TERM=xterm-256color, NO_COLOR unset)
/// unless `environment` says otherwise. For a native build only.
CommandResult run_on_terminal(const Scratch& dir, const std::vector<std::string>& args,
                              std::string_view input, const Environment& environment = {});

/// Where standard output goes, and the limits, for run_command_as.
struct CommandSetting {
  Limits limits;
  /// Standard output appended to this file (/dev/full, say, or the log) instead of captured.
  std::filesystem::path output;
  /// Standard output a pipe whose reader has gone before matchup starts.
  bool output_closed = false;
};

/// run_command (in its Shift_JIS locale) with standard output and limits as `setting` says; `out`
/// stays empty unless standard output is captured.
CommandResult run_command_as(const Scratch& dir, const std::vector<std::string>& args,
                             const CommandSetting& setting);

/// A matchup process driven through pipes, for tests that act while it runs.
class Running {
 public:
  explicit Running(const Scratch& dir, Limits limits = {});
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  void send(std::string_view bytes);
  /// Reads standard output until it ends with `ending` or 20 seconds pass; true when it did.
  bool wait_for_output_ending(std::string_view ending);
  void close_input();
  void kill_now();
  /// Waits for the process; its exit status, or -1 when killed.
  int wait();
  const std::string& out() const { return out_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_fd_ = -1;
  std::string out_;
};

/// In a forked child: runs matchup in `dir` with the given limits, in place of the child.
/// Its output encoding is left to how it runs (MATCHUP_ENCODING cleared) unless `environment`
/// sets it; MATCHUP_LOG is cleared too.
[[noreturn]] void exec_matchup(const std::filesystem::path& dir, Limits limits,
                               const std::vector<std::string>& args = {},
                               const Environment& environment = {});

/// True when matchup runs natively here, so process limits and signals apply to it directly.
bool native_build();

/// True for the build with the sanitizers, which no library may be preloaded ahead of.
constexpr bool sanitized_build() {
#ifdef MATCHUP_SANITIZED
  return true;
#else
  return false;
#endif
}
