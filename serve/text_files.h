// The figures as UTF-8 text files, for the text sources of streaming programs, which read UTF-8
// only and read the file again whenever it changes. Each is replaced whole by renaming a
// finished temporary file of a name no other writer shares over it, so a reader never meets one
// empty or cut, and never through a link planted in the folder.
//
//   session.txt     the session's wins, losses and rate, all characters: the latest session
//                   by the facts beside the log, as `matchup report --session` counts it
//   total.txt       the whole log's
//   last_match.txt  the latest match: own vs opponent and its outcome
//   streak.txt      the current run of the whole log: "3連勝" or "2連敗"
//   versus.txt      the latest match's own character against its opponent, over the whole log
#pragma once

#include <array>
#include <optional>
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
/// From the live figures, the session's tally of all characters (serve/dated_windows.h) and
/// the log's last line while it has no line end.
std::array<TextFile, 5> text_files(const LiveFigures& live, const Tally& session,
                                   const std::optional<LineFields>& pending);

/// Where the file `name` goes in `dir`.
std::string text_file_path(const std::string& dir, std::string_view name);

/// The file that would be the log itself (by any name or link), or would be once either is
/// created: the server then refuses to start rather than write over a match.
std::optional<std::string> text_file_on_log(const std::string& dir, const std::string& log_path);

enum class TextFilesFault {
  none,         ///< every file is in place
  no_folder,    ///< the folder is not there and could not be made
  on_log,       ///< a file would be the log itself, and is left alone
  not_regular,  ///< a link, a folder or the like is where a file goes, and is left as it is
  not_written,  ///< a file could not be written or put in place; the old one stays
};

/// How a writing of the files went: the first fault met, the system's reason with it.
struct TextFilesWritten {
  TextFilesFault fault = TextFilesFault::none;
  LogStatus status;
  std::string path;  ///< the file, or the folder, it was met at
  bool ok() const { return fault == TextFilesFault::none; }
};

/// Writes every file into `dir`, each replaced whole as log/file.h replaces a file, a regular
/// file only, and none that is the log now. One that fails leaves the others to be written.
TextFilesWritten write_text_files(const std::string& dir, const std::string& log_path,
                                  const LiveFigures& live, const Tally& session,
                                  const std::optional<LineFields>& pending);
