#include "serve/kept_token.h"

#include <algorithm>

#include "serve/secret.h"

namespace {

constexpr std::size_t SECRET_LENGTH = SECRET_BYTES / 3 * 4;

// The path is said on the console as the system writes its own.
#ifdef _WIN32
constexpr std::string_view KEPT_NAME = "\\matchup\\token";
#else
constexpr std::string_view KEPT_NAME = "/matchup/token";
#endif

// The folder above the file, and the one above that, each made only when missing.
LogStatus make_folders(const std::string& path) {
  const std::string folder = path.substr(0, path.find_last_of("/\\"));
  const std::string root = folder.substr(0, folder.find_last_of("/\\"));
  if (const LogStatus made = make_private_folder(root.c_str()); !made) return made;
  return make_private_folder(folder.c_str());
}

}  // namespace

bool valid_secret(std::string_view text) {
  return text.size() == SECRET_LENGTH && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
         });
}

std::string token_path() {
  std::string path = configuration_folder();
  if (!path.empty()) path.append(KEPT_NAME);
  return path;
}

KeptToken keep_token(bool renew) {
  KeptToken token;
  token.path = token_path();
  if (!renew && !token.path.empty()) {
    std::string bytes;
    token.found = read_private_file(token.path.c_str(), SECRET_LENGTH + 2, bytes);
    if (token.found == PrivateRead::read) {
      // One line, as an editor might leave it.
      while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
      if (valid_secret(bytes)) {
        token.secret = bytes;
        token.kept = TokenKept::reused;
        return token;
      }
      token.invalid = true;
    }
    if (token.found != PrivateRead::missing) token.kept = TokenKept::untrusted;
  }
  if (renew) token.kept = TokenKept::renewed;
  token.secret = make_secret();
  if (!token.secret) return token;
  if (token.path.empty()) {
    token.kept = TokenKept::not_kept;
    return token;
  }
  // A link, a folder or the like planted where the file goes stays as it is: the secret is then
  // this start's alone.
  token.why = make_folders(token.path);
  if (token.why) {
    token.why = replace_file(token.path.c_str(), ReplaceRule::private_only, *token.secret + "\n");
  }
  if (!token.why) token.kept = TokenKept::not_kept;
  return token;
}
