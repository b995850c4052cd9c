// Every counted match of the log, in log order, written out as it is read.
#pragma once

#include <string_view>

#include "log/score_file.h"

enum class ExportForm { csv, json };

/// Streams the match lines of the whole log to `out` in `form`, a batch at a time, so that a log
/// of any length needs the same memory. False on a read error: what was written is then cut off
/// (a JSON document left open, so that it cannot pass for the whole log).
bool export_log(const ScoreFile& file, ExportForm form, void (*out)(std::string_view));
