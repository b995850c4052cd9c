// One request and its response as the routes see them, apart from the HTTP library: the routes
// can be tested and fuzzed without a socket, and only serve/server.cpp knows the library.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "log/log_status.h"
#include "log/score_file.h"
#include "serve/live_figures.h"

struct Request {
  std::string method;
  std::string target;  ///< path and query, as sent
  std::string host;
  std::size_t hosts = 1;  ///< how many Host lines the request had: one, or it is refused
  std::optional<std::string> origin;
  std::optional<std::string> token;      ///< the X-Matchup-Token header
  std::optional<std::string> press_key;  ///< the Idempotency-Key header
  std::string cookies;                   ///< the Cookie header, empty when none
  /// Came in on the network address of --lan: every route needs the secret, in the address,
  /// the header or the cookie.
  bool from_lan = false;
  std::string body;
};

/// What an event stream sends: the report of one selection over one window.
struct EventSelection {
  Own own = Own::all;
  LiveWindow window;
  /// The overlay's stream: its figures (serve/overlay_figures.h) against `opponent`
  /// (Opponent::no_name: every one), with the latest `form` outcomes, in place of the report.
  bool overlay = false;
  Opponent opponent = Opponent::no_name;
  std::int64_t form = 0;
};

struct Response {
  int status = 200;
  std::string content_type = "application/json";
  /// The Content-Security-Policy of a page; none for anything else.
  std::string_view policy;
  std::string body;
  /// Where a redirection (303) sends the browser.
  std::string location;
  /// A Set-Cookie header's value; none when empty.
  std::string cookie;
  /// A request for the event stream: the server keeps the connection and sends `body`, the
  /// first event, and one more after every change of the log.
  std::optional<EventSelection> events;
  /// The log or the session was changed: the server looks at the log and sends events now.
  bool changed = false;
  /// A change of the log, which waits for the log's lock: the server makes it off its loop, one
  /// after another in the order they came, waiting as `wait` says, and answers with what it
  /// returns. It reads no state of the server's, only what it holds.
  std::function<Response(const LockWait& wait)> change;
};

/// A refusal as JSON: {"error": MESSAGE}, and "reason": the system's reason where `why` has one.
/// Every route's refusals and the server's own take this one shape.
Response refusal(int status, std::string_view message_utf8, const LogStatus& why = LOG_OK);

/// The answers the routes make besides a refusal: JSON, a page under its policy, a script, a
/// style sheet.
Response json_response(std::string body);
/// A change of the log, made off the server's loop as Response::change says.
Response deferred(std::function<Response(const LockWait& wait)> change);
Response page_response(std::string_view body, std::string_view policy);
Response script(std::string_view body);
Response style(std::string_view body);

/// The app and the overlay run their own scripts and styles, files of this server, and talk to
/// it, and nothing else: no inline script runs, no page elsewhere may frame them, and they load
/// nothing from anywhere else.
inline constexpr std::string_view WEB_POLICY =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "frame-src 'self'; frame-ancestors 'self'";
/// The page of `matchup html` is one file that must open by itself from a disk, its style
/// inline; it runs no script at all.
inline constexpr std::string_view FIGURES_POLICY =
    "default-src 'none'; style-src 'unsafe-inline'; img-src data:; frame-ancestors 'self'";

/// A page of one paragraph, in the program's words, for a browser that came to the wrong place.
Response text_page(int status, std::string_view paragraph);

struct TextForms;

/// Text without its line end, as one line.
std::string_view without_line_end(std::string_view text);

/// A message of the command line as one line, in the UTF-8 form it was written in.
std::string utf8_line(const TextForms& message);

/// Why the log could not be opened, as the command line says it: a log in UTF-16 is refused.
Response open_refused(const ScoreFile& file, const LogStatus& why);

/// A change that did not wait long enough for the lock wrote nothing, and says so.
Response lock_busy();
