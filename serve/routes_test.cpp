// The routes as a client meets them, without a socket: no request leaves the log open, so
// a server that runs all evening still opens the log for the next one, and the code that `--open`
// gives the browser opens the app once, while fresh, and nothing else.
#include "serve/routes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/shift_jis.h"
#include "log/score_line.h"
#include "log/text_mode.h"
#include "serve/serve_texts.h"
#include "serve/web_files.h"
#include "tests/descriptors.h"
#include "tests/scratch.h"
#include "words/texts.h"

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

// What the overlay's address chooses, as its script is handed it: the stream to follow and the
// look, every value read as the address gives it and each left out as its default.
TEST(Routes, OverlayChoiceNamesItsStreamAndItsLook) {
  Served served;
  constexpr std::string_view DEFAULT_LOOK =
      "\"look\": {\"layout\": \"line\", \"text\": null, \"size\": 48, \"fit\": true, "
      "\"color\": null, \"font\": null, \"outline\": 3, \"align\": \"left\", \"animate\": "
      "true, \"bad_color\": null}}";
  for (const auto& [query, answer] : std::vector<std::pair<std::string, std::string>>{
           {"",
            "{\"opponent\": null, \"events\": \"/api/overlay/events?own=all&window=session&"
            "count=10\", " +
                std::string(DEFAULT_LOOK)},
           {"?own=B&opponent=%E5%92%B2%E5%A4%9C&window=last:5&count=50&token=" +
                std::string(SECRET),
            "{\"opponent\": \"咲夜\", \"events\": \"/api/overlay/events?own=b&opponent=c&"
            "window=last:5&count=50\", " +
                std::string(DEFAULT_LOOK)},
           {"?layout=card&size=120px&fit=none&color=%23ffcc00&font=Noto+Sans,serif&outline=0&"
            "align=center&animate=0",
            "{\"opponent\": null, \"events\": \"/api/overlay/events?own=all&window=session&"
            "count=10\", \"look\": {\"layout\": \"card\", \"text\": null, \"size\": 120, "
            "\"fit\": false, \"color\": \"#ffcc00\", \"font\": \"Noto Sans,serif\", \"outline\": "
            "0, \"align\": \"center\", \"animate\": false, \"bad_color\": \"color はCSSの色 "
            "(white、#ffcc00、rgb(255 204 0) など) で指定して下さい: #ffcc00\"}}"},
           {"?text=%7B%7B%7Bwins%7D%7D%7D+%7Bsession_rate%7D",
            "{\"opponent\": null, \"events\": \"/api/overlay/events?own=all&window=session&"
            "count=10\", \"look\": {\"layout\": \"line\", \"text\": [\"{\", {\"field\": "
            "\"wins\"}, \"} \", {\"field\": \"session_rate\"}], \"size\": 48, \"fit\": true, "
            "\"color\": null, \"font\": null, \"outline\": 3, \"align\": \"left\", \"animate\": "
            "true, \"bad_color\": null}}"},
       }) {
    const Response response = route_request(served.state, get("/api/overlay" + query));
    EXPECT_EQ(response.status, 200) << query;
    EXPECT_EQ(response.body, answer) << query;
  }
  // A template's brace left open or closed alone, and a colour of no shape CSS knows.
  for (const std::string query :
       {"?text=%7Bwins", "?text=wins%7D", "?text=%7B%7D", "?color=red;", "?color=%23ffcc0",
        "?size=0", "?size=1001", "?count=", "?font="}) {
    EXPECT_EQ(route_request(served.state, get("/api/overlay" + query)).status, 400) << query;
  }
}

// The match is stored whatever becomes of its date: the record answers success, saying the date
// was not kept, so that the app never offers the match again; the log holds it, the facts file
// (here a folder in its place, which it refuses) is left as it was.
TEST(Routes, RecordStoredWithoutItsDateSaysSo) {
  struct Case {
    const char* what;
    bool facts_refused;
  };
  for (const Case c : {Case{"kept", false}, Case{"a folder in the facts file's place", true}}) {
    Served served;
    const std::filesystem::path facts = served.scratch.path() / "score.meta.txt";
    if (c.facts_refused) std::filesystem::create_directory(facts);
    Response response = route_request(
        served.state,
        request("POST", "/api/record", R"({"own": "a", "opponent": "b", "outcome": "win"})"));
    ASSERT_TRUE(response.change) << c.what;
    response = response.change(LockWait{});
    EXPECT_EQ(response.status, 200) << c.what;
    EXPECT_TRUE(response.changed) << c.what;
    const std::string line =
        utf8_from_shift_jis(format_score_line(3, Own{'a'}, Opponent{'b'}, Outcome::win));
    std::string expected =
        R"({"line": ")" + line.substr(0, line.size() - 1) + R"(", "number": 3, "date_kept": )";
    // The system's reason follows, in its own words on each platform.
    expected += c.facts_refused
                    ? "false, \"date_error\": \"" +
                          std::string(DATE_NOT_KEPT.utf8.substr(0, DATE_NOT_KEPT.utf8.size() - 1)) +
                          "\", \"date_reason\": \""
                    : "true}";
    EXPECT_EQ(response.body.substr(0, expected.size()), expected) << c.what;
    EXPECT_TRUE(response.body.ends_with(c.facts_refused ? "\"}" : "}")) << c.what;
    EXPECT_EQ(served.scratch.read_log(),
              to_file_text(format_score_line(1, Own{'a'}, Opponent{'b'}, Outcome::win) +
                           format_score_line(2, Own{'c'}, Opponent{'d'}, Outcome::loss) +
                           format_score_line(3, Own{'a'}, Opponent{'b'}, Outcome::win)))
        << c.what;
    EXPECT_EQ(std::filesystem::is_directory(facts), c.facts_refused) << c.what;
  }
}

// From the network every route is behind the secret: in the first address, which is then a
// cookie and leaves the address; in the header; or in that cookie. The loopback stays as it was.
TEST(Routes, FromTheNetworkEveryRouteNeedsTheSecret) {
  Served served;
  served.state.lan_host = "10.0.0.5";
  const std::string cookie = token_cookie_name(served.state) + "=" + std::string(SECRET);
  const auto from_lan = [](Request r, std::optional<std::string> token, std::string cookies) {
    r.host = "10.0.0.5:8932";
    r.from_lan = true;
    r.token = std::move(token);
    r.cookies = std::move(cookies);
    return r;
  };
  struct Case {
    const char* what;
    Request request;
    int status;
  };
  const Case cases[] = {
      {"a read without it", from_lan(get("/api/words"), std::nullopt, ""), 403},
      {"a page without it", from_lan(get("/phone"), std::nullopt, ""), 403},
      {"an empty header", from_lan(get("/api/words"), "", ""), 403},
      {"another cookie", from_lan(get("/api/words"), std::nullopt, "other=1"), 403},
      {"a stale cookie", from_lan(get("/api/words"), std::nullopt, "matchup_token_8932=abc"), 403},
      {"the cookie among others", from_lan(get("/api/words"), std::nullopt, "a=1; " + cookie), 200},
      {"the header", from_lan(get("/api/words"), std::string(SECRET), ""), 200},
      {"the page, in its address",
       from_lan(get("/phone?token=" + std::string(SECRET)), std::nullopt, ""), 303},
      {"a read, in its address",
       from_lan(get("/api/recent?token=" + std::string(SECRET)), std::nullopt, ""), 200},
      {"a stale one in the address", from_lan(get("/phone?token=abc"), std::nullopt, cookie), 403},
      {"a record by the cookie",
       from_lan(request("POST", "/api/session", "{}"), std::nullopt, cookie), 200},
      {"a record without it", from_lan(request("POST", "/api/session", "{}"), std::nullopt, ""),
       403},
      {"a wrong host",
       [&] {
         Request r = from_lan(get("/api/words"), std::nullopt, cookie);
         r.host = "10.0.0.6:8932";
         return r;
       }(),
       403},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(route_request(served.state, c.request).status, c.status) << c.what;
  }
  const Response first = route_request(
      served.state, from_lan(get("/overlay?own=a&token=" + std::string(SECRET) + "&window=all"),
                             std::nullopt, ""));
  EXPECT_EQ(first.location, "/overlay?own=a&window=all");
  EXPECT_EQ(first.cookie, cookie + "; Path=/; Max-Age=34560000; HttpOnly; SameSite=Strict");
  // The loopback: reads open, the cookie no secret.
  Request loopback = get("/api/words");
  loopback.token.reset();
  EXPECT_EQ(route_request(served.state, loopback).status, 200);
  Request by_cookie = request("POST", "/api/session", "{}");
  by_cookie.token.reset();
  by_cookie.cookies = cookie;
  EXPECT_EQ(route_request(served.state, by_cookie).status, 403);
  // The phone's address is behind the secret even on the loopback: it holds it.
  loopback.target = "/api/lan";
  EXPECT_EQ(route_request(served.state, loopback).status, 403);
  const Response lan = route_request(served.state, get("/api/lan"));
  EXPECT_EQ(lan.status, 200);
  EXPECT_NE(lan.body.find("http://10.0.0.5:8932/phone?token=" + std::string(SECRET)),
            std::string::npos);
}

}  // namespace
