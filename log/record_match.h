// Recording a match: numbering it after the lines already in the log and appending it, whole
// and synced, under the lock, in the encoding the log is in.
#pragma once

#include <string>
#include <string_view>

#include "log/roster.h"
#include "log/score_file.h"

struct RecordedMatch {
  std::string line;  ///< as format_score_line gave it, for the console; empty if never numbered
  /// Done when the log holds it, synced; otherwise what failed, and the log is as it was.
  LogStatus status;
  /// Once the match is done: whether its record went into the facts file beside the log
  /// (log/facts.h). A failure there costs the match nothing: it stays recorded, undated.
  LogStatus facts;
};

/// Numbers a new match after the lines already in the log at the path and appends it, synced to
/// disk before returning. A log replaced while this copy waited for the lock is followed to the
/// file now at the path; one deleted meanwhile is made anew. A wait for the lock given up (see
/// LockWait) writes nothing and numbers nothing: LogFailure::busy. Once the match is durable, its
/// record (the local time now, and `rival` where one is named: a name rival_name_fault takes)
/// is appended to the facts file under the same lock, and synced.
RecordedMatch record_match(ScoreFile& file, Own own, Opponent opponent, Outcome outcome,
                           const LockWait& wait = {}, std::string_view rival = {});
