// Every counted match of the log, in log order, written out as it is read.
#pragma once

#include <cstdint>
#include <string_view>

#include "log/line_reader.h"

enum class ExportForm { csv, json };

/// Streams the match lines of the window's range (the whole log unless it has one) to `out` in `form`, a chunk at a time, so that a log
/// of any length needs the same memory; read in chunks on several threads where parts of
/// `part_bytes` are worth it (read_in_order), in one piece at a time otherwise, with the same
/// bytes either way. False on a read error: what was written is then cut off (a JSON document
/// left open, so that it cannot pass for the whole log).
bool export_log(const ScoreFile& file, LogWindow window, ExportForm form,
                void (*out)(std::string_view), std::int64_t part_bytes = PART_BYTES);
