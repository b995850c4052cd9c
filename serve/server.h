// `matchup serve`: the HTTP server on the loopback, its limits, and its loop, which follows the
// log and sends events. The one file that knows the HTTP library (Boost.Beast on Boost.Asio).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "serve/exchange.h"
#include "serve/kept_token.h"
#include "serve/lan_address.h"
#include "serve/qr_code.h"
#include "serve/serve_state.h"
#include "serve/text_files.h"
#include "words/serve_words.h"

/// The limits that keep a slow, idle or hostile client from holding up a record.
inline constexpr std::size_t HEADER_LIMIT = 8 * 1024;  ///< larger headers: 431
inline constexpr std::size_t BODY_LIMIT = 4 * 1024;    ///< larger bodies: 413
inline constexpr std::size_t MOST_CONNECTIONS = 64;    ///< the one waiting longest makes room
inline constexpr std::size_t MOST_STREAMS = 32;        ///< event streams among them
inline constexpr int REQUEST_SECONDS = 10;     ///< to send a whole request, or to take a response
inline constexpr int LOOK_MILLISECONDS = 250;  ///< between looks at the log, when idle
/// How long a record or an undo waits for the lock another program holds, counted from when
/// it came: past it, 503 and nothing written. Long beside any real holder's few milliseconds,
/// short beside a player's patience.
inline constexpr int LOCK_SECONDS = 10;
inline constexpr int FILES_RETRY_MILLISECONDS = 1000;  ///< between tries at failing text files

/// Where --lan listens, once it does: for the console to say, with the code to print.
struct LanReady {
  std::string address;                   ///< dotted
  unsigned short port = 0;               ///< the loopback's too
  std::string url;                       ///< the phone's address, the secret in it
  bool chosen = false;                   ///< chosen by the server rather than given
  std::string interface_name;            ///< the chosen address's interface
  std::vector<InterfaceAddress> others;  ///< the addresses it could have chosen as well
  std::optional<QrModules> code;         ///< none where the build has no QR library
};

/// One answer to a request that came in on the network address: never the secret, which only
/// the query, a header or a cookie holds.
struct LanRequest {
  std::string from;    ///< the client's address
  std::string method;  ///< "-" for a request the parser refused
  std::string path;    ///< without its query
  int status = 0;
};

struct ServeOptions {
  std::string log_path;
  std::string log_name;  ///< the log's path in UTF-8, for the page's title
  unsigned short port = DEFAULT_PORT;
  bool open = false;        ///< open the app in the default browser
  bool new_token = false;   ///< a new secret in place of the kept one (--new-token)
  std::string files_dir;    ///< the text files for streaming programs; none when empty
  std::string files_name;   ///< that folder in full, in UTF-8, for the app to show
  bool lan = false;         ///< listen on a network address too (--lan)
  std::string lan_address;  ///< the one --lan gave; chosen by the server when empty
  void (*lan_ready)(const LanReady& lan) = nullptr;
  void (*lan_request)(const LanRequest& request) = nullptr;
  /// Told what stands in the way of the text files, once for each spell of failures, and once
  /// more (with TextFilesFault::none, the folder as its path) when they are all written again.
  /// Meanwhile the server goes on serving, and tries again every FILES_RETRY_MILLISECONDS with
  /// the figures as they are then. Told too of the folder that could not be made, of a file
  /// that would be the log, and of a link or the like where a file goes at the start, which end
  /// the server there.
  void (*files_told)(const TextFilesWritten& written) = nullptr;
  /// Told when the log cannot be read, or is refused (a log in UTF-16), once until it can be
  /// again, at the start too: the server goes on serving, its events saying why in place of
  /// the figures, the text files as they last were.
  void (*log_failed)(const std::string& log_path, const FollowResult& look) = nullptr;
  /// Told of the kept secret when it is not simply reused: made anew, untrusted, not kept.
  void (*token_told)(const KeptToken& token) = nullptr;
  /// How long after a change the looks at the log compare its bytes as well (log_follower.h).
  std::chrono::milliseconds follow_doubt = FOLLOW_DOUBT_WINDOW;
};

enum class ServeEnd {
  stopped,          ///< Ctrl-C or the like: a clean end
  no_secret,        ///< the system gave no random bytes
  no_port,          ///< the port could not be listened on
  unreadable,       ///< the log could not be opened or read
  no_files,         ///< the text files' folder could not be made, or holds something else (told)
  files_on_log,     ///< a text file would be the log itself (told)
  not_built,        ///< this build has no server: its libraries were missing
  no_lan_address,   ///< --lan found no private IPv4 address of an interface that is up
  bad_lan_address,  ///< --lan ADDRESS is not four dotted numbers
  no_lan_port,      ///< the network address could not be listened on (not this machine's?)
};

/// Why the server stopped, with the system's reason where the log was why.
struct ServeEnded {
  ServeEnd end = ServeEnd::stopped;
  LogStatus why;
};

/// Serves until stopped; `ready` gets the app's address, secret included, once it listens.
ServeEnded serve_log(const ServeOptions& options, void (*ready)(std::string_view address));

/// What the server answers to `bytes` taken as one request off a connection, by the same parser
/// with the same limits and the same routes: for the fuzz target and the tests of the doors.
std::string respond_to_bytes(ServeState& state, std::string_view bytes);
