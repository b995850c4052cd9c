// Any bytes as one request off a connection to `matchup serve`, through the server's own parser,
// limits and routes, on a small log: the answer is always a whole HTTP response with a status
// the server gives, the log changes only under an answer of 200 to a record or an undo, never
// by more than one whole line, and no request leaves the log open (a descriptor left by every
// request would in the end leave none to open the log with, long before a fuzzing run ends).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "log/score_file.h"
#include "log/score_line.h"
#include "log/text_mode.h"
#include "serve/server.h"
#include "tests/descriptors.h"
#include "tests/fuzz/scratch.h"

namespace {

const std::string LOG_BEFORE =
    to_file_text(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win) +
                 format_score_line(2, Own{'e'}, Opponent{'i'}, Outcome::loss));
// The seeds carry this secret, so that the fuzzer reaches the routes behind it.
constexpr std::string_view SECRET = "fuzzfuzzfuzzfuzzfuzzfuzzfuzzfuzz";
constexpr unsigned short PORT = 8932;

[[noreturn]] void fail(const char* what, const std::string& response) {
  std::fprintf(stderr, "serve fuzz: %s\n%s\n", what, response.c_str());
  std::abort();
}

// A log that cannot be put back or read back is no answer of the server's: it says so, rather
// than pass for a change of the log.
void put_log_back() {
  std::ofstream out(SCORE_FILE_NAME, std::ios::binary | std::ios::trunc);
  out << LOG_BEFORE;
  out.close();
  if (!out) fail("the log could not be put back", {});
}

std::string read_log() {
  std::ifstream in(SCORE_FILE_NAME, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.is_open() || in.bad()) fail("the log could not be read back", {});
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enter_scratch_folder();
  put_log_back();
  // Made once: the state of a server that has run a while, its session and all.
  static ServeState* state = [] {
    auto* s = new ServeState;
    s->log_path = SCORE_FILE_NAME;
    s->secret = SECRET;
    s->port = PORT;
    s->last_look = start_live_figures(s->live, s->follower, SCORE_FILE_NAME);
    if (!s->last_look.status) std::abort();
    return s;
  }();

  const std::string response =
      respond_to_bytes(*state, {reinterpret_cast<const char*>(data), size});
  const std::string after = read_log();
  // The followed log's alone.
  if (descriptors_open_on(SCORE_FILE_NAME) > 1) fail("a request left the log open", response);
  if (response.empty()) {
    // A request still incomplete when the bytes ran out: nothing answered, nothing changed.
    if (after != LOG_BEFORE) fail("the log changed without an answer", response);
    return 0;
  }
  static const std::set<std::string> STATUSES = {"200", "400", "403", "404", "405",
                                                 "409", "410", "413", "431", "500"};
  if (!response.starts_with("HTTP/1.1 ") || response.size() < 12 ||
      !STATUSES.contains(response.substr(9, 3))) {
    fail("not a response with a status the server gives", response);
  }
  if (response.find("\r\n\r\n") == std::string::npos) fail("headers not ended", response);
  if (after != LOG_BEFORE) {
    if (response.substr(9, 3) != "200") fail("the log changed under a refusal", response);
    const bool one_more = after.size() == LOG_BEFORE.size() + 40 && after.starts_with(LOG_BEFORE);
    const bool one_less = LOG_BEFORE.starts_with(after) && after.size() + 40 == LOG_BEFORE.size();
    if (!one_more && !one_less) fail("the log changed by more than one whole line", response);
  }
  return 0;
}
