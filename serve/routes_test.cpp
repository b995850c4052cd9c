// The routes as a client meets them, without a socket: no request leaves the log open, so
// a server that runs all evening still opens the log for the next one, and the code that `--open`
// gives the browser opens the app once, while fresh, and nothing else.
#include "serve/routes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "log/score_line.h"
#include "log/text_mode.h"
#include "serve/serve_texts.h"
#include "serve/web_files.h"
#include "tests/descriptors.h"
#include "tests/scratch.h"

namespace {

constexpr std::string_view SECRET = "secretsecretsecretsecretsecretse";
constexpr std::string_view CODE = "codecodecodecodecodecodecodecode";

struct Served {
  Scratch scratch;
  ServeState state;
  Served() {
    scratch.write_log(to_file_text(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win) +
                                   format_score_line(2, Own{'c'}, Opponent{'d'}, Outcome::loss)));
    state.log_path = scratch.log_path().string();
    state.secret = SECRET;
    state.port = 8932;
  }
};

Request request(std::string method, std::string target, std::string body = {}) {
  Request request;
  request.method = std::move(method);
  request.target = std::move(target);
  request.host = "127.0.0.1:8932";
  request.token = std::string(SECRET);
  request.body = std::move(body);
  return request;
}

Request get(std::string target) { return request("GET", std::move(target)); }

TEST(Routes, NoRequestLeavesTheLogOpen) {
  if (!can_count_descriptors()) {
    GTEST_SKIP() << "no /proc/self/fd to count this process's descriptors in";
  }
  Served served;
  // The last line as the app shows it and sends it back to undo it.
  const std::string last = route_request(served.state, get("/api/last")).body;
  const Request requests[] = {
      get("/"),
      get("/overlay"),
      get("/page?own=a&last=1"),
      get("/api/report?own=c"),
      get("/api/matrix?last=2"),
      get("/api/last"),
      get("/api/events?own=a"),
      get("/api/events?last=100000000"),  // longer than the lines kept: read from the log
      request("POST", "/api/undo", last),
      request("POST", "/api/undo", last),  // no longer the last line
      request("POST", "/api/record", R"({"own": "a", "opponent": "b", "outcome": "win"})"),
      request("POST", "/api/session"),
      get("/?launch=nothing"),
      get("/nowhere"),
  };
  for (const Request& each : requests) {
    const std::size_t before = descriptors_open_on(served.scratch.log_path().c_str());
    const Response response = route_request(served.state, each);
    EXPECT_EQ(descriptors_open_on(served.scratch.log_path().c_str()), before)
        << each.method << " " << each.target << " answered " << response.status << ": "
        << response.body;
  }
}

TEST(Routes, LaunchCodeOpensTheAppOnceWhileFresh) {
  using std::chrono::seconds;
  using std::chrono::steady_clock;
  struct Case {
    const char* what;
    std::string code;                ///< the one the server gave, empty for none
    steady_clock::duration left;     ///< how long it still holds
    std::vector<std::string> shown;  ///< the codes the browser comes with, in turn
    std::vector<int> statuses;
  };
  const std::string code(CODE);
  const Case cases[] = {
      {"taken once", code, seconds(59), {code, code}, {303, 410}},
      {"a wrong one takes nothing", code, seconds(59), {code + "x", "", code}, {410, 410, 303}},
      {"expired", code, -seconds(1), {code}, {410}},
      {"none given without --open", "", seconds(59), {"", code}, {410, 410}},
  };
  for (const Case& c : cases) {
    Served served;
    served.state.launch = {c.code, steady_clock::now() + c.left};
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      const Response response = route_request(served.state, get("/?launch=" + c.shown[i]));
      EXPECT_EQ(response.status, c.statuses[i]) << c.what << ", visit " << i;
      if (response.status == 303) {
        EXPECT_EQ(response.location, "/#token=" + std::string(SECRET)) << c.what;
      } else {
        EXPECT_NE(response.body.find(LAUNCH_TAKEN), std::string::npos) << c.what;
        EXPECT_TRUE(response.location.empty()) << c.what;
      }
    }
  }
  // Without the code, the app as ever, with the server's token or none.
  Served served;
  for (const std::string& target : {std::string("/"), "/?token=" + std::string(SECRET)}) {
    const Response response = route_request(served.state, get(target));
    EXPECT_EQ(response.status, 200) << target;
    EXPECT_EQ(response.body, WEB_APP_HTML) << target;
  }
}

TEST(Routes, StaleTokenGetsAPageThatSaysWhatToDo) {
  Served served;
  const std::string stale = "/?token=" + std::string(32, 'A');
  for (const std::string& target :
       std::vector<std::string>{stale, "/?token=abc", "/overlay?own=a&token=abc"}) {
    const Response response = route_request(served.state, get(target));
    EXPECT_EQ(response.status, 403) << target;
    EXPECT_NE(response.body.find(STALE_TOKEN), std::string::npos) << target;
    EXPECT_EQ(response.body.rfind("<!DOCTYPE html>", 0), 0u) << target;
  }
  const Response overlay =
      route_request(served.state, get("/overlay?own=a&token=" + std::string(SECRET)));
  EXPECT_EQ(overlay.status, 200);
}

}  // namespace
