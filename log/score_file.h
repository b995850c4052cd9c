// score.txt, the match log: one line per recorded match, appended and never changed.
//
// The line's layout is stated here and nowhere else: format_score_line writes it, and the
// reader's positional path (log/line_reader.cpp) recognises it, both from score_line_tail.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/file.h"
#include "log/roster.h"
#include "log/shift_jis.h"
#include "log/text_mode.h"

inline constexpr const char* SCORE_FILE_NAME = "score.txt";

// One line: "%5d戦目 %10s vs %-11s %s\n", that is the match number right-aligned in five bytes
// (wider once it has more digits), "戦目", a space, the own name right-aligned in ten bytes,
// " vs ", the opponent's name left-aligned in eleven, a space and the outcome. 39 bytes as read
// while the number has at most five digits, 40 on disk with CR LF.
namespace score_line {

inline constexpr std::size_t NUMBER_WIDTH = 5;
inline constexpr TextForms MATCH_SUFFIX = text_forms<u8"戦目">;
inline constexpr std::size_t OWN_WIDTH = 10;
inline constexpr std::string_view VERSUS = " vs ";
inline constexpr std::size_t OPPONENT_WIDTH = 11;
static_assert(WIN_NAME.size() == LOSS_NAME.size());
inline constexpr std::size_t OUTCOME_WIDTH = WIN_NAME.size();

// Where each field starts behind the number, and how long that tail is up to the line end.
inline constexpr std::size_t OWN_AT = MATCH_SUFFIX.shift_jis.size() + 1;
inline constexpr std::size_t VERSUS_AT = OWN_AT + OWN_WIDTH;
inline constexpr std::size_t OPPONENT_AT = VERSUS_AT + VERSUS.size();
inline constexpr std::size_t OUTCOME_AT = OPPONENT_AT + OPPONENT_WIDTH + 1;
inline constexpr std::size_t TAIL_SIZE = OUTCOME_AT + OUTCOME_WIDTH;

using Tail = std::array<char, TAIL_SIZE>;

/// Everything of a line behind its number and before its line end, for characters by roster
/// index and the outcome.
constexpr Tail tail(std::size_t own, std::size_t opponent, bool won) {
  Tail t{};
  t.fill(' ');
  const auto put = [&t](std::size_t at, std::string_view bytes) {
    for (char c : bytes) t[at++] = c;
  };
  put(0, MATCH_SUFFIX.shift_jis);
  const std::string_view own_name = ROSTER_NAMES[own];
  put(OWN_AT + OWN_WIDTH - own_name.size(), own_name);
  put(VERSUS_AT, VERSUS);
  put(OPPONENT_AT, ROSTER_NAMES[opponent]);
  put(OUTCOME_AT, won ? WIN_NAME : LOSS_NAME);
  return t;
}

}  // namespace score_line

/// One match as one log line, ending in "\n".
std::string format_score_line(std::int64_t number, CharacterCode own, CharacterCode opponent,
                              OutcomeCode outcome);

/// How much of the log one read takes, for counting and for reading lines.
inline constexpr std::size_t READ_BLOCK_SIZE = 64 * 1024;

/// The open log. Reads are positioned, so reading never moves where appends go and nothing
/// needs saving or restoring around a read.
struct ScoreFile {
  std::string path = SCORE_FILE_NAME;
  FileHandle handle;
  bool create = true;     ///< a missing log is created (recording) or reads as empty
  bool present = false;   ///< false for a missing log opened for reading only
  bool writable = false;  ///< false when the log could be opened for reading only
  /// Opening refused the log, and follow_path gave it up, because it starts with a UTF-16 byte
  /// order mark: no reader counts its lines and no line may be added to it (log/log_encoding.h).
  bool in_utf16 = false;
};

/// Opens the log at `path`. With `create`, a missing log is created empty, and a log that cannot
/// be written is opened for reading only; without, a missing log reads as empty and is never
/// created. Anything but a regular file is refused, and so is a log in UTF-16 (then in_utf16
/// says so). False when the log can be neither read nor created, or is refused.
bool open_score_file(ScoreFile& file, std::string path = SCORE_FILE_NAME, bool create = true);
void close_score_file(ScoreFile& file);

/// Makes `file` the file now at its path again, when an editor or a sync tool has replaced or
/// removed the one it holds open: matches appended to a file without a name would be lost. False
/// when the path can no longer be opened, or the file there is in UTF-16.
bool follow_path(ScoreFile& file);

/// The number of line ends in the readable part of the log, that is the number of recorded
/// matches; none when the log could not be read.
std::optional<std::int64_t> count_lines(const ScoreFile& file);

/// What one pass over the log finds.
struct LogScan {
  std::int64_t line_ends = 0;  ///< in the readable part
  bool hidden_rest = false;    ///< a 0x1A byte hides the rest of the file from every reader
  std::int64_t readable_end = 0;  ///< where the readable data ends
  /// The line ends in each READ_BLOCK_SIZE block of the file from its start, up to the block
  /// that ends the readable data; only when asked for.
  std::vector<std::uint32_t> block_line_ends;
};

/// Below this many bytes a part of the log is not worth a thread of its own.
inline constexpr std::int64_t PART_BYTES = 1 << 20;
/// The most parts a log is read in at once.
inline constexpr std::size_t MOST_PARTS = 8;

/// How many parts `bytes` of the log are read in at once: at least `part_bytes` each, no more
/// than the cores this process may run on nor MOST_PARTS; 1 when `part_bytes` is not positive.
std::size_t parts_for(std::int64_t bytes, std::int64_t part_bytes);

/// Counts the line ends of the readable part of the log in one pass: in parts of at least
/// `part_bytes` on several threads, where the log is that large and the machine has more than
/// one core, with the same figures as one thread. None when the log could not be read.
std::optional<LogScan> scan_log(const ScoreFile& file, bool per_block = false,
                                std::int64_t part_bytes = PART_BYTES);

struct RecordedMatch {
  std::string line;  ///< as format_score_line gave it, for the console; empty if never numbered
  bool stored;       ///< false when the log could not take it; the log is then as it was
};

/// Numbers a new match after the lines already in the log at the path and appends it, synced to
/// disk before returning. A log replaced while this copy waited for the lock is followed to the
/// file now at the path; one deleted meanwhile is made anew.
RecordedMatch record_match(ScoreFile& file, CharacterCode own, CharacterCode opponent,
                           OutcomeCode outcome);

/// The last line of the log, when it is a match line exactly as record_match writes it.
struct LastMatch {
  std::int64_t offset = 0;  ///< where the line starts in the file
  std::int64_t size = 0;    ///< the file's size when the line was read: the line ends there
  std::string stored;       ///< the line's bytes on disk, CR LF included
  std::string line;         ///< the line as format_score_line gives it, for the console
};

enum class LastLine {
  match,        ///< a line record_match wrote: it may be removed
  empty,        ///< the log holds no line at all
  unreadable,   ///< a read failed
  not_a_match,  ///< the last line was edited by hand, or is no match line in matchup's shape
  hidden,       ///< a 0x1A hides part of the log from every reader: the last line is not read
};

/// Finds the last line of the log and checks its shape: format_score_line of its own fields,
/// with CR LF. Fills `last` only for LastLine::match.
LastLine last_match(const ScoreFile& file, LastMatch& last);

enum class Removal {
  removed,          ///< cut and synced
  changed,          ///< the log no longer ends with the line shown; left as it is
  missing,          ///< no log at the path any more
  read_only,        ///< the log cannot be written; left as it is
  unreadable,       ///< the log's end could not be read back; left as it is
  not_cut,          ///< the cut failed; left as it was
  not_durable,      ///< the cut could not be synced, so the line was put back
  cut_not_durable,  ///< the cut could not be synced, nor the line put back
};

/// Cuts `last` off the log at the path, under the same lock as record_match, synced before
/// returning; only while the log still has the same size and ends with the same bytes. All or
/// nothing: a cut that cannot be synced is undone, so that the line is either gone for good or
/// still there, and a second removal never takes the line before it.
Removal remove_last_match(ScoreFile& file, const LastMatch& last);
