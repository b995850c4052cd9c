// Following score.txt while `matchup serve` runs: after a change, only the bytes appended since
// the last line end taken in are read; the whole log is read again only when it was replaced,
// cut or rewritten (another file at the path, shorter than what was read, or other bytes just
// before where reading stopped). Every reading rule is the line reader's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "log/score_file.h"
#include "serve/live_figures.h"

/// How many bytes before the end of what was read are compared at each look: an editor that
/// rewrites the log almost always changes them.
inline constexpr std::size_t CHECKED_TAIL_BYTES = 64;

struct FollowedLog {
  ScoreFile file;
  FileIdentity identity;
  bool known = false;             ///< the log was read at least once
  std::int64_t read_end = 0;      ///< just behind the last line end taken in
  std::int64_t seen_size = 0;     ///< the size at the last look
  std::string checked_tail;       ///< the bytes just before read_end
  bool hidden = false;            ///< a 0x1A hides the rest: nothing appended can count
  std::optional<LineFields> pending;  ///< a last line without a line end, counted till it ends
  LiveFigures live;
  std::int64_t whole_readings = 0;  ///< how often the whole log was read, for the tests
};

enum class LogChange { none, changed, failed };

/// Opens the log at `path` for reading (a missing one reads as empty and is looked for again)
/// and reads it whole. The session starts behind its lines.
LogChange start_following(FollowedLog& log, std::string path);

/// Looks at the log once and takes in what changed: `changed` when the figures may differ,
/// `failed` when it could not be read (the figures are then those of the last good look).
LogChange follow_log(FollowedLog& log);
