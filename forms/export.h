// Every counted match of the log, in log order, written out as it is read.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/function_ref.h"
#include "log/chosen_lines.h"
#include "log/facts_in_order.h"
#include "log/line_dates.h"
#include "log/read_in_order.h"

enum class ExportForm { csv, json };

/// Where the export goes, a piece at a time: false when the piece did not get out whole (a full
/// disk, a closed pipe), which ends the export.
using ExportOutput = function_ref<bool(std::string_view piece)>;

/// What export_log gives when `out` took not all of a piece: the output's own reason is its own.
inline constexpr LogStatus EXPORT_CUT{LogFailure::write, 0};

/// Streams the match lines of the window's range (the whole log unless it has one) to `out` in
/// `form`, a chunk at a time, so that a log of any length needs the same memory; read in chunks
/// on several threads where parts of `part_bytes` are worth it (read_in_order), in one piece at a
/// time otherwise, with the same bytes either way. Done when every match of the range went out;
/// otherwise what was written is cut off (a JSON document left open, so that it cannot pass for
/// the whole log), and the status says why: a read failure when the log could not be read to its
/// end, with the system's reason, or EXPORT_CUT.
///
/// Every record ends in its date and rival: from `facts.dates` where given, or read beside the
/// lines from `facts.in_order` (open_facts_in_order), empty (CSV) or null (JSON) otherwise. With
/// `facts.choice`, only the chosen lines go out (the choice has taken the window's range into
/// account already).
struct ExportFacts {
  const LineDates* dates = nullptr;
  const LineChoice* choice = nullptr;
  FactsInOrder* in_order = nullptr;
};
LogStatus export_log(const ScoreFile& file, LogWindow window, ExportForm form, ExportOutput out,
                     std::int64_t part_bytes = PART_BYTES, const ExportFacts& facts = {});
