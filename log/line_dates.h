// When each line of the log was recorded and against whom: the facts file beside the log
// (log/facts.h) read alongside the log, each record given to the line it dates as align_facts
// aligns them, for a reading that chooses lines by date, session or rival. Only such a reading
// asks for it: without one the facts file is not opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/threads.h"
#include "log/chosen_lines.h"
#include "log/facts.h"
#include "log/log_status.h"
#include "log/score_file.h"

/// What a line's `at` holds when no record dates it.
inline constexpr std::int64_t UNDATED = INT64_MIN;
/// What a line's `rival` holds when its record names none, or it has none.
inline constexpr std::uint32_t NO_RIVAL = UINT32_MAX;

/// One line's facts. Kept small: a reading of a million lines holds one for each.
struct LineDate {
  std::int64_t at = UNDATED;       ///< when it was recorded, seconds since 1970-01-01T00:00:00Z
  std::int32_t offset = 0;         ///< the offset from UTC it was recorded with, in seconds
  std::uint32_t rival = NO_RIVAL;  ///< an index into LineDates::rivals
  bool dated() const { return at != UNDATED; }
  FactTime time() const { return {at, offset}; }
};

/// The facts of every line of the log.
struct LineDates {
  std::vector<LineDate> lines;          ///< [n - 1] for line n, one for every line of the log
  std::vector<std::string> rivals;      ///< the rivals' names as written, each once
  std::vector<FactTime> session_marks;  ///< by their instants, earliest first
  std::int64_t dated = 0;               ///< how many lines a record dates
  /// Every record stood at its own line, in order: no line was inserted, deleted or edited
  /// since they were written, and the facts file was read in parts at once.
  bool in_place = true;
};

/// Reads the log's lines and the facts file beside it (facts_path of the log's path) and gives
/// each line its record, as align_facts would: both read in parts at once on several threads
/// where they are large (at least `part_bytes` a part), each record checked against the
/// fingerprint of the line it names. Where a record is not at its own line (lines inserted,
/// deleted or edited by hand), the records are aligned again in one pass, as align_facts aligns
/// them. A missing facts file dates nothing. A read failure of the log, or of the facts file (a
/// link or a folder in its place is refused, as read_facts refuses it), with `dates` holding
/// nothing that may be shown.
/// The lines' fingerprints go into `*fingerprints` where it is given, for a follower of both
/// files that dates lines as their records come; their fields, and where some start, into
/// `*kept`, for a reading of the lines that follows to take them from there.
LogStatus read_line_dates(const ScoreFile& file, LineDates& dates,
                          std::int64_t part_bytes = PART_BYTES,
                          std::vector<std::uint32_t>* fingerprints = nullptr,
                          KeptLines* kept = nullptr);

/// Whether anything is at the facts file's path beside the log: the export reads it only then.
bool facts_file_there(const ScoreFile& file);

/// What a choice of lines by their own facts takes: of the lines of a range, those recorded within
/// a span of instants, in a run of lines (a session's), against a rival. A choice by date leaves
/// the undated lines of the range out, and keeps them to be counted.
struct FactFilter {
  std::int64_t first = 1;  ///< the range: a line outside it is neither chosen nor counted
  std::int64_t last = INT64_MAX;
  bool by_date = false;
  std::int64_t from = INT64_MIN;    ///< the first instant taken
  std::int64_t before = INT64_MAX;  ///< the first instant after the span
  std::int64_t run_first = 1;       ///< the run of lines chosen from, within the range
  std::int64_t run_last = INT64_MAX;
  std::optional<std::string> rival;  ///< the rival's name as written
};

/// Chooses by `filter` among the lines `dates` dates, into `choice` (settled); `rival_known`
/// says whether a record names the rival asked for.
void choose_dated(const LineDates& dates, const FactFilter& filter, LineChoice& choice,
                  bool& rival_known);

/// choose_dated of what read_line_dates would read, read without holding every line's facts:
/// each record's choice is made where it is read, and the chosen lines keep where the log's
/// lines start for the reading that follows (LineChoice::starts). Where the records are not all
/// in place it reads and aligns them as read_line_dates does. Its failures are read_line_dates'.
LogStatus choose_by_facts(const ScoreFile& file, const FactFilter& filter, LineChoice& choice,
                          bool& rival_known, std::int64_t part_bytes = PART_BYTES);
