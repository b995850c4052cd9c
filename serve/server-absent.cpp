// Built in place of the server where the headers of its libraries were missing: the rest of the
// program works as ever, and `matchup serve` says what to install.
#include "serve/server.h"

ServeEnded serve_log(const ServeOptions&, void (*)(std::string_view)) {
  return {ServeEnd::not_built, LOG_OK};
}
