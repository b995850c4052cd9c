#include "session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The name a run as nobody starts the program by: a copy in the scratch folder, its current
// folder, so that the user nobody reaches only that folder, never the build folder (a clone in
// root's home, or in a folder of mktemp -d, is closed to others) nor any folder above it.
constexpr const char* NOBODYS_COPY = "./matchup";

std::vector<std::string> command() {
  std::vector<std::string> words;
  if (const char* custom = std::getenv("MATCHUP_COMMAND"); custom && *custom) {
    std::istringstream split(custom);
    for (std::string w; split >> w;) words.push_back(w);
  } else {
    words.push_back(MATCHUP_EXE);
  }
  return words;
}

}  // namespace

void exec_matchup(const std::filesystem::path& dir, Limits limits,
                  const std::vector<std::string>& args, const Environment& environment) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  unsetenv("MATCHUP_ENCODING");
  // The test runner's own MATCHUP_LOG would send every run elsewhere.
  unsetenv("MATCHUP_LOG");
  for (const std::string& setting : environment) {
    if (const std::size_t equals = setting.find('='); equals == std::string::npos) {
      unsetenv(setting.c_str());
    } else {
      setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
    }
  }
  auto limit = [](int resource, long value) {
    if (value < 0) return;
    rlimit r{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    setrlimit(resource, &r);
  };
  limit(RLIMIT_FSIZE, limits.file_size);
  limit(RLIMIT_AS, limits.address_space);
  constexpr uid_t NOBODY = 65534;
  if (limits.as_nobody && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(125);
  std::vector<std::string> words = command();
  if (limits.as_nobody && native_build()) words = {NOBODYS_COPY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

namespace {

// Before a run as nobody: the copy of the program it starts.
void copy_program_for(const Scratch& dir, Limits limits) {
  if (!limits.as_nobody || !native_build()) return;
  fs::copy_file(MATCHUP_EXE, dir.path() / NOBODYS_COPY, fs::copy_options::overwrite_existing);
}

int exit_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string console(std::string_view utf8) {
  const char* crlf_console = std::getenv("MATCHUP_CONSOLE_CRLF");
  return crlf_console && *crlf_console ? crlf(sjis(utf8)) : sjis(utf8);
}

std::string console_bytes(std::string_view bytes) {
  const char* crlf_console = std::getenv("MATCHUP_CONSOLE_CRLF");
  return crlf_console && *crlf_console ? crlf(bytes) : std::string(bytes);
}

std::string stored(std::string_view utf8) { return crlf(sjis(utf8)); }

testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return testing::AssertionFailure()
         << "bytes differ from offset " << at << " (actual " << actual.size() << " bytes, expected "
         << expected.size() << ")\n--- actual ---\n"
         << readable(actual) << "\n--- expected ---\n"
         << readable(expected) << "\n--- end ---";
}

Limits small_memory() {
#ifdef MATCHUP_SANITIZED
  return {};
#else
  // Wine itself needs far more address space than the program it runs.
  return native_build() ? Limits{.address_space = 64L << 20} : Limits{};
#endif
}

bool native_build() {
  const char* custom = std::getenv("MATCHUP_COMMAND");
  return !custom || !*custom;
}

namespace {

// Runs matchup in `dir` until it exits and its output is drained. Input comes from a file, so
// that it may be larger than a pipe holds; output goes through pipes, so that a file size limit
// meant for the log does not cut it short. Standard error is captured only when asked for, and
// otherwise goes where the test's own goes.
CommandResult run_to_exit(const Scratch& dir, const std::vector<std::string>& args,
                          std::string_view input, Limits limits, const Environment& environment,
                          bool capture_errors, const CommandSetting& setting = {}) {
  copy_program_for(dir, limits);
  std::string in_name = (dir.path() / ".input-XXXXXX").string();
  const int made = mkstemp(in_name.data());
  if (made < 0) throw std::runtime_error("mkstemp failed");
  close(made);
  const fs::path in_path = in_name;
  write_file(in_path, input);
  int out[2];
  int err[2] = {-1, -1};
  if (pipe(out) != 0 || (capture_errors && pipe(err) != 0)) throw std::runtime_error("pipe failed");
  // A pipe whose reading end is closed before matchup starts, so that its first write fails.
  int unread[2] = {-1, -1};
  if (setting.output_closed) {
    if (pipe(unread) != 0) throw std::runtime_error("pipe failed");
    close(unread[0]);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0) _exit(126);
    if (!setting.output.empty()) {
      const int to = open(setting.output.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
      if (to < 0 || dup2(to, 1) < 0) _exit(126);
    }
    if (setting.output_closed && dup2(unread[1], 1) < 0) _exit(126);
    if (capture_errors && dup2(err[1], 2) < 0) _exit(126);
    close(out[0]);
    if (capture_errors) close(err[0]);
    exec_matchup(dir.path(), limits, args, environment);
  }
  close(out[1]);
  if (setting.output_closed) close(unread[1]);
  if (capture_errors) close(err[1]);
  CommandResult result;
  std::string* into[2] = {&result.out, &result.err};
  // A stream at its end is no longer polled (a negative descriptor is skipped). Read until the
  // program has exited and the pipes are drained, not until their end: under Wine, helper
  // processes started by the first run inherit them and may keep them open.
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  char buf[65536];
  bool exited = false;
  int status = 0;
  while (streams[0].fd >= 0 || streams[1].fd >= 0) {
    bool got = false;
    if (poll(streams, 2, exited ? 0 : 50) > 0) {
      for (int i = 0; i < 2; ++i) {
        if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = read(streams[i].fd, buf, sizeof buf);
        if (n > 0) {
          into[i]->append(buf, static_cast<size_t>(n));
          got = true;
        } else if (n == 0) {
          close(streams[i].fd);
          streams[i].fd = -1;
        }
      }
    }
    if (got) continue;
    if (exited) break;
    exited = waitpid(pid, &status, WNOHANG) == pid;
  }
  for (const pollfd& stream : streams) {
    if (stream.fd >= 0) close(stream.fd);
  }
  if (!exited) waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  fs::remove(in_path);
  return result;
}

}  // namespace

SessionResult run_session(const Scratch& dir, std::string_view input, Limits limits,
                          const Environment& environment) {
  CommandResult run = run_to_exit(dir, {}, input, limits, environment, false);
  return {std::move(run.out), run.status};
}

Environment shift_jis_locale() {
  if (!native_build()) return {};
  return {"LC_ALL=ja_JP.SJIS"};
}

CommandResult run_command(const Scratch& dir, const std::vector<std::string>& args,
                          std::string_view input, const Environment& environment) {
  return run_to_exit(dir, args, input, {}, environment, true);
}

CommandResult run_on_terminal(const Scratch& dir, const std::vector<std::string>& args,
                              std::string_view input, const Environment& environment) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const int program_side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  termios mode{};
  if (program_side < 0 || tcgetattr(program_side, &mode) != 0) {
    throw std::runtime_error("the pseudo-terminal cannot be set up");
  }
  // Set before the program starts, so that nothing typed is ever echoed into its output.
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  const winsize size{50, 200, 0, 0};
  int err[2];
  if (tcsetattr(program_side, TCSANOW, &mode) != 0 || ioctl(program_side, TIOCSWINSZ, &size) != 0 ||
      pipe(err) != 0) {
    throw std::runtime_error("the pseudo-terminal cannot be set up");
  }
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(program_side, TIOCSCTTY, 0);
    if (dup2(program_side, 0) < 0 || dup2(program_side, 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
    close(terminal);
    close(program_side);
    close(err[0]);
    close(err[1]);
    unsetenv("NO_COLOR");
    setenv("TERM", "xterm-256color", 1);
    exec_matchup(dir.path(), {}, args, environment);
  }
  close(program_side);
  close(err[1]);
  for (std::string_view typed = input; !typed.empty();) {
    const ssize_t n = write(terminal, typed.data(), typed.size());
    if (n <= 0) break;
    typed.remove_prefix(static_cast<std::size_t>(n));
  }
  CommandResult result;
  std::string* into[2] = {&result.out, &result.err};
  // The terminal's side reads EIO, rather than an end, once the program has closed its own.
  pollfd streams[2] = {{terminal, POLLIN, 0}, {err[0], POLLIN, 0}};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char buf[65536];
  while ((streams[0].fd >= 0 || streams[1].fd >= 0) &&
         std::chrono::steady_clock::now() < deadline) {
    if (poll(streams, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(streams[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(streams[i].fd);
        streams[i].fd = -1;
      }
    }
  }
  // A program still waiting for input past the deadline is stopped, and reported as killed.
  for (const pollfd& stream : streams) {
    if (stream.fd < 0) continue;
    kill(pid, SIGKILL);
    close(stream.fd);
  }
  result.status = exit_status(pid);
  return result;
}

CommandResult run_command_as(const Scratch& dir, const std::vector<std::string>& args,
                             const CommandSetting& setting) {
  return run_to_exit(dir, args, "", setting.limits, shift_jis_locale(), true, setting);
}

Running::Running(const Scratch& dir, Limits limits) {
  copy_program_for(dir, limits);
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    close(to_child[1]);
    close(from_child[0]);
    exec_matchup(dir.path(), limits);
  }
  close(to_child[0]);
  close(from_child[1]);
  in_ = to_child[1];
  out_fd_ = from_child[0];
  signal(SIGPIPE, SIG_IGN);
}

Running::~Running() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    wait();
  }
  close_input();
  if (out_fd_ >= 0) close(out_fd_);
}

void Running::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(in_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool Running::wait_for_output_ending(std::string_view ending) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::string_view(out_).ends_with(ending)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{out_fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out_fd_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, static_cast<size_t>(n));
  }
  return true;
}

void Running::close_input() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

void Running::kill_now() {
  if (pid_ > 0) kill(pid_, SIGKILL);
}

int Running::wait() {
  if (pid_ <= 0) return -1;
  const int status = exit_status(pid_);
  pid_ = -1;
  return status;
}
