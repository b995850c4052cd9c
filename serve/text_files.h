// The figures as UTF-8 text files, for the text sources of streaming programs, which read UTF-8
// only and read the file again whenever it changes. Each is replaced whole by renaming a
// finished temporary file over it, so a reader never meets one empty or cut.
//
//   session.txt     the session's wins, losses and rate, all characters
//   total.txt       the whole log's
//   last_match.txt  the latest match: own vs opponent and its outcome
//   streak.txt      the current run of the whole log: "3連勝" or "2連敗"
//   versus.txt      the latest match's own character against its opponent, over the whole log
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "serve/live_figures.h"

inline constexpr std::array<std::string_view, 5> TEXT_FILE_NAMES = {
    "session.txt", "total.txt", "last_match.txt", "streak.txt", "versus.txt"};

/// The files' names and what goes in them, for the tests as for the writer.
struct TextFile {
  std::string name;
  std::string text;
};
/// From the live figures and the log's last line while it has no line end.
std::array<TextFile, 5> text_files(const LiveFigures& live, const std::optional<LineFields>& pending);

/// True when one of the files, or its temporary, would be the log itself (or cannot be told
/// apart from it): the server then refuses to start rather than write over a match.
bool text_file_is_log(const std::string& dir, const std::string& log_path);

/// Writes every file into `dir`; false when one could not be written (the old one then stays).
bool write_text_files(const std::string& dir, const LiveFigures& live,
                      const std::optional<LineFields>& pending);
