#include "app/serve_command.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/arguments.h"
#include "app/command_end.h"
#include "app/console.h"
#include "app/console_setup.h"
#include "base/number.h"
#include "serve/server.h"
#include "words/texts.h"

namespace {

// The app's address goes out at once, on its own line, for a script or a person to pick up;
// the overlay's, which needs no secret, on the next, for the streaming program's browser source.
void print_address(std::string_view address) {
  print_bytes(address);
  print_bytes("\n");
  print(SERVE_OVERLAY_ADDRESS);
  print_bytes(address.substr(0, address.find("/?")));
  print_bytes("/overlay\n");
  print(SERVE_OVERLAY_CHOICES);
  print_bytes("\n");
  flush_console();
}

// The phone's address under the app's, and its QR code where the terminal can draw one: the
// half blocks are UTF-8 alone, which a Shift_JIS terminal would show as other characters.
void print_lan_ready(const LanReady& lan) {
  print(SERVE_LAN_ADDRESS);
  print_bytes(lan.url);
  print_bytes("\n");
  if (lan.chosen) {
    print(SERVE_LAN_CHOSEN);
    print_typed(lan.interface_name + " " + lan.address + "\n");
    if (!lan.others.empty()) {
      print(SERVE_LAN_OTHERS);
      std::string others;
      for (const InterfaceAddress& other : lan.others) {
        others += (others.empty() ? "" : ", ") + other.interface_name + " " + other.address;
      }
      print_typed(others + "\n");
    }
  }
  if (!lan.code) {
    print(SERVE_LAN_NO_CODE_LIBRARY);
    print_bytes(std::string(qr_library_missing()) + "\n");
  } else if (!console_is_utf8() && !console_takes_characters(ConsoleStream::output)) {
    print(SERVE_LAN_NO_CODE_CONSOLE);
  } else {
    print_bytes(qr_half_blocks(*lan.code));
  }
  flush_console();
}

// Every answer to another machine, on the player's console as it comes: who, what, and how it
// went; never the secret, which no path holds.
void print_lan_request(const LanRequest& request) {
  print_error("matchup: ");
  print_error(SERVE_LAN_REQUEST);
  print_error_typed(request.from + " " + request.method + " " + request.path + " " +
                    std::to_string(request.status) + "\n");
  std::fflush(stderr);
}

// What stands in the way of the text files, or that nothing does any more, on the player's
// console: "matchup: <words>: <path> (<the system's reason>)".
void print_files_told(const TextFilesWritten& written) {
  print_error("matchup: ");
  switch (written.fault) {
    case TextFilesFault::none:
      print_error(SERVE_FILES_AGAIN);
      break;
    case TextFilesFault::no_folder:
      print_error(SERVE_NO_FILES_FOLDER);
      break;
    case TextFilesFault::on_log:
      print_error(SERVE_FILES_ON_LOG);
      break;
    case TextFilesFault::not_regular:
      print_error(SERVE_FILE_NOT_REGULAR);
      break;
    case TextFilesFault::not_written:
      print_error(SERVE_NO_FILES);
      break;
  }
  const std::string reason = system_reason(written.status.system_error);
  print_error_typed(written.path + (reason.empty() ? "" : " (" + reason + ")") + "\n");
  // Said while the server runs on: the Windows C library keeps standard error into a pipe in
  // its buffer until the program ends.
  std::fflush(stderr);
}

// The server goes on when the log cannot be read; the player learns why on its console, in the
// words every command uses.
void print_log_failed(const std::string& log_path, const FollowResult& look) {
  if (look.in_utf16) return say_of_log(log_path, LOG_IN_UTF16);
  say_of_log(log_path, look.status.failure == LogFailure::open ? OPEN_FAILED : READ_FAILED,
             look.status);
}

// A secret made anew is said where it makes the earlier addresses stop working, or where the
// next start will not find it; the very first, with nothing kept before, goes unsaid.
void print_token_told(const KeptToken& token) {
  const TextForms* reason = nullptr;
  switch (token.kept) {
    case TokenKept::reused:
    case TokenKept::made:
      return;
    case TokenKept::renewed:
      print_error("matchup: ");
      print_error(SERVE_TOKEN_RENEWED);
      break;
    case TokenKept::untrusted:
      print_error("matchup: ");
      print_error(SERVE_TOKEN_UNTRUSTED);
      reason = token.invalid                                 ? &SERVE_TOKEN_INVALID
               : token.found == PrivateRead::others_may_read ? &SERVE_TOKEN_OTHERS
               : token.found == PrivateRead::not_regular     ? &SERVE_TOKEN_LINK
                                                             : &SERVE_TOKEN_UNREADABLE;
      break;
    case TokenKept::not_kept:
      print_error("matchup: ");
      print_error(SERVE_TOKEN_NOT_KEPT);
      break;
  }
  if (reason) {
    print_error_typed(token.path + " (");
    print_error(*reason);
    print_error_typed(")\n");
  } else if (const std::string why = system_reason(token.why.system_error); !why.empty()) {
    print_error_typed(token.path + " (" + why + ")\n");
  } else {
    print_error_typed(token.path + "\n");
  }
  std::fflush(stderr);
}

}  // namespace

int serve(const Command& command) {
  ServeOptions options;
  options.log_path = command.log_path;
  options.log_name = utf8_path(command.log_path);
  options.port = command.port;
  options.open = command.open;
  options.new_token = command.new_token;
  options.files_dir = command.files_dir;
  if (!command.files_dir.empty()) {
    // The folder as the app shows it, in full, so that a streaming program is pointed at it
    // whichever folder serve was started in; as given where it cannot be made so.
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(command.files_dir, failed);
    options.files_name = utf8_path(failed ? command.files_dir : full.string());
  }
  options.lan = command.lan;
  options.lan_address = command.lan_address;
  options.lan_ready = print_lan_ready;
  options.lan_request = print_lan_request;
  options.files_told = print_files_told;
  options.log_failed = print_log_failed;
  options.token_told = print_token_told;
  // For the tests alone: with no doubt left after a change, a save the follower sees must show
  // in the file's identity, size or times.
  if (const std::string doubt = environment_value("MATCHUP_FOLLOW_DOUBT_MS"); !doubt.empty()) {
    if (const ReadNumber ms = read_number(doubt, 0, 60'000)) {
      options.follow_doubt = std::chrono::milliseconds(ms.value);
    }
  }
  const ServeEnded ended = serve_log(options, print_address);
  switch (ended.end) {
    case ServeEnd::stopped:
      return EXIT_DONE;
    case ServeEnd::no_secret:
      print_error("matchup: ");
      print_error(SERVE_NO_SECRET);
      return EXIT_FAILED;
    case ServeEnd::no_port:
      print_error("matchup: ");
      print_error(SERVE_NO_PORT);
      print_error_typed(std::to_string(command.port) + "\n");
      print_error("matchup: ");
      print_error(SERVE_OTHER_PORT);
      return EXIT_FAILED;
    case ServeEnd::unreadable:
      return fail(command, ended.why.failure == LogFailure::open ? OPEN_FAILED : READ_FAILED,
                  ended.why);
    case ServeEnd::no_files:  // told by print_files_told
    case ServeEnd::files_on_log:
      return EXIT_FAILED;
    case ServeEnd::not_built:
      print_error("matchup: ");
      print_error(SERVE_NOT_BUILT);
      return EXIT_FAILED;
    case ServeEnd::no_lan_address:
      print_error("matchup: ");
      print_error(SERVE_LAN_NONE);
      return EXIT_FAILED;
    case ServeEnd::bad_lan_address:
      print_error("matchup: ");
      print_error(SERVE_LAN_BAD_ADDRESS);
      print_error_typed(command.lan_address + "\n");
      return EXIT_FAILED;
    case ServeEnd::no_lan_port:
      print_error("matchup: ");
      print_error(SERVE_LAN_NO_PORT);
      print_error_typed((command.lan_address.empty() ? "" : command.lan_address + ":") +
                        std::to_string(command.port) + "\n");
      return EXIT_FAILED;
  }
  return EXIT_FAILED;
}
