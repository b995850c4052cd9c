// Every counted match of the log, in log order, written out as it is read.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/function_ref.h"
#include "log/read_in_order.h"

enum class ExportForm { csv, json };

/// Where the export goes, a piece at a time: false when the piece did not get out whole (a full
/// disk, a closed pipe), which ends the export.
using ExportOutput = function_ref<bool(std::string_view piece)>;

enum class ExportEnd {
  whole,         ///< every match of the range went out
  read_failed,   ///< the log could not be read to its end
  write_failed,  ///< the output took not all of it
};

/// Streams the match lines of the window's range (the whole log unless it has one) to `out` in
/// `form`, a chunk at a time, so that a log of any length needs the same memory; read in chunks
/// on several threads where parts of `part_bytes` are worth it (read_in_order), in one piece at a
/// time otherwise, with the same bytes either way. Unless whole, what was written is cut off (a
/// JSON document left open, so that it cannot pass for the whole log). `why`, where given, says
/// what failed for ExportEnd::read_failed, with the system's reason.
ExportEnd export_log(const ScoreFile& file, LogWindow window, ExportForm form, ExportOutput out,
                     std::int64_t part_bytes = PART_BYTES, LogStatus* why = nullptr);
