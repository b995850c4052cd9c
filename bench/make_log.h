// Synthetic logs for the benchmarks: matches written exactly as matchup writes them.
#pragma once

#include <cstdint>
#include <string>

/// `matches` log lines as stored on disk: one favourite own character, all eleven opponents,
/// wins and losses, from a fixed seed so every run measures the same bytes.
std::string make_log(std::int64_t matches);

/// The facts file beside `log` with a record for every line from `first_dated` on, as recording
/// keeps it: a match every three minutes from 2026-01-01 on, at +09:00, a rival named on every
/// fifth. The lines before `first_dated` are undated, as those of a log kept before its facts.
std::string make_facts(const std::string& log, std::int64_t first_dated = 1);
