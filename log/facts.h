// The file of facts beside the log: what a line of score.txt cannot hold (when a match was
// recorded, against whom), one record a line, keyed by the line's position and a fingerprint of
// its bytes, so that a record is never applied to a line it was not written for.
//
// For score.txt the file is score.meta.txt: the log's name with its extension replaced by
// ".meta.txt" (a name without one gets ".meta.txt" added). UTF-8, written with LF alone, the same
// bytes on every platform; LF or CR LF read. The first line names the format, "# matchup facts 1";
// a line starting with "#" is a comment. A record is, separated by tabs:
//   the line's position in the log (1 for the first line), in decimal;
//   its fingerprint: 8 lowercase hex digits of the 32-bit FNV-1a of the line's bytes as stored,
//     without its line end (and without the byte order mark before a first line);
//   the local time of recording with its offset from UTC, to the second:
//     2026-12-25T16:45:03+09:00;
//   then optional fields as key=value, kept as they are: "vs=NAME", the rival played, as the
//     player named them (rival_name_fault says which names are kept).
// A session mark, the player's own start of a new session, is a line "session", a tab and the
// local time of the mark as a record's: the first match recorded after that time begins a new
// session (stats/sessions.h).
// A last line without its line end is a record torn by a crash, and is ignored; the next record
// written cuts it off first. A line that is not a record in this shape is ignored too.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/local_time.h"
#include "log/log_status.h"
#include "log/score_file.h"

inline constexpr std::string_view FACTS_HEADER = "# matchup facts 1\n";
/// What a session mark's line starts with, before its time.
inline constexpr std::string_view SESSION_MARK = "session\t";

/// The path of a file the program keeps beside the log at `log_path`: the log's name with its
/// extension replaced by `suffix` (".meta.txt"), or `suffix` added to a name without one.
std::string path_beside_log(std::string_view log_path, std::string_view suffix);

/// The facts file's path for the log at `log_path`.
std::string facts_path(std::string_view log_path);

/// Reads the whole of a file the program keeps beside the log into `bytes`: none for a missing
/// one; a link, a folder or anything else no regular file is refused (LogFailure::refused).
LogStatus read_file_beside(const std::string& path, std::string& bytes);

/// The key of the rival's field, "vs=NAME".
inline constexpr std::string_view RIVAL_KEY = "vs";
/// The most characters a rival's name may have.
inline constexpr std::size_t RIVAL_NAME_MOST = 64;

enum class RivalNameFault {
  none,
  empty,
  not_utf8,
  too_long,  ///< more than RIVAL_NAME_MOST characters
  control,   ///< a tab, a line end or another control character (base/utf8.h)
  /// white space (ASCII or ideographic) first or last: "taro" and "taro " would count apart
  edge_space,
};

/// Whether `name` may be kept as a rival's name.
RivalNameFault rival_name_fault(std::string_view name);

/// The 32-bit FNV-1a of `bytes`.
std::uint32_t line_fingerprint(std::string_view bytes);
inline constexpr std::uint32_t FINGERPRINT_BASIS = 2166136261u;
inline constexpr std::uint32_t FINGERPRINT_PRIME = 16777619u;

/// The fingerprints of whole lines (their bytes without the line end), appended in order.
void append_line_fingerprints(std::span<const std::string_view> lines,
                              std::vector<std::uint32_t>& prints);

/// `when` as local time with its offset from UTC, in the system's time zone:
/// "2026-12-25T16:45:03+09:00". Empty when the system cannot tell the local time.
std::string local_time_text(std::time_t when);

/// How long a time is as the facts file writes it: "2026-12-25T16:45:03+09:00".
inline constexpr std::size_t FACT_TIME_BYTES = 25;

/// A time as the facts file writes it, read: the instant and the offset it was written with.
struct FactTime {
  std::int64_t at = 0;      ///< seconds since 1970-01-01T00:00:00Z
  std::int32_t offset = 0;  ///< seconds east of UTC
  bool operator==(const FactTime&) const = default;
};

/// "2026-12-25T16:45:03+09:00" read, by position, with every field in its range (a day the month
/// has, an hour below 24, an offset below 24 hours); none for anything else.
std::optional<FactTime> parse_fact_time(std::string_view text);

/// The day read last, for a reading of many times in a row: most share their day with the one
/// before, whose reading is then taken as it was.
struct FactDayCache {
  std::array<char, 10> text{};  ///< "2026-12-25"
  std::int64_t days = 0;  ///< since 1970-01-01; the text is not yet read while `known` is false
  bool known = false;
  /// The offset read last, "+09:00", for read_written_fact: a player's records share it.
  std::array<char, 6> offset_text{};
  std::int32_t offset = 0;
  bool offset_known = false;
};
std::optional<FactTime> parse_fact_time(std::string_view text, FactDayCache& cache);

/// The time as it was written: the local date and time at its offset, and the offset.
std::string fact_time_text(FactTime time);

struct FactRecord {
  std::int64_t line = 0;  ///< the position it was written for: a hint once lines move
  std::uint32_t fingerprint = 0;
  std::string time;    ///< as written: local time with its offset
  std::string fields;  ///< the optional fields, tab-separated, as they were; empty when none
};

/// A record as a line of the facts file, LF included.
std::string format_fact(const FactRecord& record);

/// What a line of the facts file is.
enum class FactLineKind {
  blank,           ///< empty, or a comment
  record,          ///< a match's record
  session,         ///< a session mark
  not_understood,  ///< neither, and not read
};

/// One line of the facts file read where it lies, without its line end (a CR before it is
/// dropped); the views point into the line.
struct FactLine {
  FactLineKind kind = FactLineKind::blank;
  std::int64_t line = 0;  ///< a record's position
  std::uint32_t fingerprint = 0;
  FactTime time;               ///< a record's or a mark's
  std::string_view time_text;  ///< as written
  std::string_view fields;     ///< a record's optional fields, tab-separated; empty when none
};
FactLine read_fact_line(std::string_view line);
/// The same, reading the day through `cache`.
FactLine read_fact_line(std::string_view line, FactDayCache& cache);

/// The leading line of `bytes` read by position, where it is a record in exactly the layout
/// format_fact writes (a CR before its LF allowed) and lies whole in `bytes`, with what
/// read_fact_line would make of it: the bytes it took, LF included. 0 for any other line, which
/// read_fact_line then reads; its line end is not looked for by the bytes one at a time.
std::size_t read_written_fact(std::string_view bytes, FactDayCache& cache, FactLine& read);

/// The rival a record's optional fields name ("vs=NAME"); empty when none does.
std::string_view fact_rival(std::string_view fields);

/// A session mark, where it stood among the records.
struct SessionMark {
  std::string time;       ///< as written: local time with its offset
  std::size_t after = 0;  ///< how many records came before it in the file
};

/// The rivals named in `records`, each once, the most recently recorded first (the last in the
/// file), as the app offers them.
std::vector<std::string> rivals_named(std::span<const FactRecord> records);

/// What the facts file holds, read whole.
struct FactsRead {
  std::vector<FactRecord> records;    ///< in file order
  std::vector<SessionMark> sessions;  ///< in file order
  std::int64_t not_understood = 0;    ///< lines that are neither comments nor records
  bool torn = false;                  ///< the last line had no line end, and was left out
};
FactsRead parse_facts(std::string_view bytes);

/// Reads the facts file at `path`. A missing file holds no record; a link, a folder or anything
/// else no regular file is refused (LogFailure::refused) and read as none.
LogStatus read_facts(const std::string& path, FactsRead& read);

/// Appends `record` to the facts file at `path`, creating it with its first line, cutting a torn
/// last record off first, and syncs it. On a failure the file is cut back to what it held: it
/// never keeps half a record. Called under the log's lock, after the match is durable.
LogStatus append_fact(const std::string& path, const FactRecord& record);

/// Appends a session mark at `when` (local time with its offset) to the facts file beside the
/// log, under the log's lock, waiting for it as `wait` says, and syncs it; written in one append
/// after a torn last line is cut off, and cut back on a failure, as append_fact. LogFailure::busy
/// when the wait was given up, LogFailure::write when the log cannot be written (nor locked).
LogStatus append_session_mark(ScoreFile& log, std::time_t when, const LockWait& wait = {});

/// What drop_last_session_mark did.
struct DroppedMark {
  bool dropped = false;  ///< false, and done: the facts file holds no mark
  std::string time;      ///< the mark taken back, as it was written
  bool operator==(const DroppedMark&) const = default;
};

/// Takes the facts file's last session mark back, under the log's lock: cut off when it is the
/// file's last line, else the file replaced without it (atomically, as `matchup check --fix`
/// replaces it), so that the sessions it split are one again.
LogResult<DroppedMark> drop_last_session_mark(ScoreFile& log, const LockWait& wait = {});

/// Cuts the facts file's last record off when it is the one written for a line with
/// `fingerprint` (the match undo just took back), and syncs it. Done when there is nothing to cut.
LogStatus drop_last_fact(const std::string& path, std::uint32_t fingerprint);

/// The fingerprints of the log's readable lines, in order (the line at position n is [n - 1]).
LogStatus log_fingerprints(const ScoreFile& file, std::vector<std::uint32_t>& fingerprints);

/// The fingerprints of the lines in the bytes [from, to) of the log, appended to `fingerprints`
/// in order: `from` where a line starts (0 for the first, whose byte order mark is left out),
/// `to` just behind a line end or at the readable end. For the log's follower, which alone knows
/// where the lines it handed out lie.
LogStatus fingerprints_between(const ScoreFile& file, std::int64_t from, std::int64_t to,
                               std::vector<std::uint32_t>& fingerprints);

/// What aligning needs of a record: the position it was written for and the fingerprint.
struct FactKey {
  std::int64_t line = 0;
  std::uint32_t fingerprint = 0;
};

/// align_facts over the records' keys alone.
std::vector<std::optional<std::size_t>> align_fact_keys(std::span<const std::uint32_t> fingerprints,
                                                        std::span<const FactKey> keys);

/// Which record dates each line: records are matched to lines by fingerprint, in order, as a
/// diff aligns two files; each record goes to the line at its own position when the fingerprint
/// is there and no earlier record took a line at or past it, else to the first later line with
/// its fingerprint. Of records for the same position and fingerprint the last wins (a match
/// taken back and recorded again). [n - 1] is the index of the record that dates line n, none for
/// an undated line.
std::vector<std::optional<std::size_t>> align_facts(std::span<const std::uint32_t> fingerprints,
                                                    std::span<const FactRecord> records);

/// The facts as aligned: every record that dates a line, with the line's position now, in log
/// order, behind the first line, and the session marks each behind the record it followed (the
/// first ones behind the first line); what `matchup check --fix` writes.
std::string aligned_facts(const FactsRead& facts,
                          std::span<const std::optional<std::size_t>> dating);
