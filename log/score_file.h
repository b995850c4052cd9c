// score.txt, the match log: one line per recorded match, appended and never changed.
// The line layout is fixed here and nowhere else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "log/file.h"
#include "log/roster.h"
#include "log/shift_jis.h"

inline constexpr const char* SCORE_FILE_NAME = "score.txt";

// "%5d戦目 %10s vs <opponent padded to 11> <outcome>\n": 39 bytes as read while the number has
// at most five digits; a longer number widens its field and the line.
inline constexpr int NUMBER_WIDTH = 5;
inline constexpr std::string_view MATCH_SUFFIX = shift_jis<u8"戦目">;
inline constexpr std::size_t OWN_WIDTH = 10;
inline constexpr std::string_view VERSUS = " vs ";
inline constexpr std::size_t OPPONENT_WIDTH = 11;

/// How much of the log one read takes. A fresh process pays for every new page of a large
/// buffer: on a million-match log, recording took 1.2 times as long as `wc -l` with 64 KiB
/// blocks and 3 times with 256 KiB.
inline constexpr std::size_t READ_BLOCK_SIZE = 64 * 1024;

/// The one open stream on score.txt. Reads are positioned, so reading never moves where
/// appends go and nothing needs saving or restoring around a read.
struct ScoreFile {
  FileHandle handle;
};

/// Opens score.txt in the current folder, creating it empty; false when it can be neither.
bool open_score_file(ScoreFile& file);
void close_score_file(ScoreFile& file);

/// The line ends in the readable part of the log, minus `offset`: count_lines(0) is the number
/// of recorded matches, count_lines(n) how many leading lines to skip to keep the latest n.
std::int64_t count_lines(const ScoreFile& file, std::int64_t offset);

/// One match as one log line, ending in "\n".
std::string format_score_line(std::int64_t number, CharacterCode own, CharacterCode opponent,
                              OutcomeCode outcome);

struct RecordedMatch {
  std::string line;  ///< as format_score_line gave it, for the console
  bool stored;       ///< false when the log could not take it; the log is then as it was
};

/// Numbers a new match after the lines already in the log and appends it, synced to disk
/// before returning.
RecordedMatch record_match(ScoreFile& file, CharacterCode own, CharacterCode opponent,
                           OutcomeCode outcome);
