// Synthetic logs for the benchmarks: matches written exactly as matchup writes them.
#pragma once

#include <cstdint>
#include <string>

/// `matches` log lines as stored on disk: one favourite own character, all eleven opponents,
/// wins and losses, from a fixed seed so every run measures the same bytes.
std::string make_log(std::int64_t matches);
