// The secret kept between starts, so that an address made once (a tab, a browser source, a
// button) goes on working after a restart: in the user's configuration folder, readable by the
// user alone, and made anew when what is found there cannot be trusted or when asked.
#pragma once

#include <optional>
#include <string>

#include "log/file.h"

/// What became of the kept secret at this start.
enum class TokenKept {
  reused,     ///< the one kept from an earlier start
  made,       ///< none was kept: a new one, kept now
  renewed,    ///< a new one, as asked (--new-token): the earlier addresses no longer work
  untrusted,  ///< what was there could not be trusted (`found` says why): a new one, kept now
  not_kept,   ///< a new one, which could not be kept (`why`): the next start makes another
};

struct KeptToken {
  std::optional<std::string> secret;  ///< none when the system gave no random bytes
  TokenKept kept = TokenKept::made;
  PrivateRead found = PrivateRead::missing;  ///< what the file was, for untrusted
  bool invalid = false;  ///< untrusted because it held no secret of the right form
  LogStatus why;         ///< for not_kept: the folder or the file that failed
  std::string path;      ///< the file, in UTF-8; empty when there is no configuration folder
};

/// The file the secret is kept in: `matchup/token` in the user's configuration folder
/// ($XDG_CONFIG_HOME, else ~/.config; %APPDATA% on Windows); empty when none is known.
std::string token_path();
/// The folder that holds the configuration folders, from the environment; empty when none.
std::string configuration_folder();

/// The secret for this start: the kept one, or a new one (always with `renew`) put in its place.
KeptToken keep_token(bool renew);

/// Whether `text` is a secret as make_secret writes them.
bool valid_secret(std::string_view text);
