// How every form names the lines its figures come from, and how many matches they counted:
// "最新100試合中 25試合", "12～340行目の最新100試合中 25試合". The one wording for the text,
// JSON aside (which gives the numbers), and the page.
#pragma once

#include <cstdint>
#include <string>

#include "log/line_reader.h"
#include "stats/selection.h"
#include "words/report_words.h"

/// Where a rival's name goes in a Shift_JIS text: the name is kept in UTF-8, and goes out in the
/// output's encoding as a piece of its own (never through the program's own characters).
inline constexpr char NAME_MARK = '\x1f';

/// What was chosen by the facts beside the log, each choice joined to the next by "・":
/// "2026-12-20～2026-12-25", "2026-12-20以降", "今日 (2026-12-25)", "今週 (2026-12-21～
/// 2026-12-25)", "最新のセッション (2026-12-25 19:02～21:40)", "最新から2番目のセッション
/// (なし)", "対戦者 たろう"; empty when nothing was chosen.
std::string choice_words(const ChoiceMade& choice, bool utf8);

/// The lines of `window`: "全試合", "最新100試合", "12～340行目", "12行目以降", "340行目まで",
/// "12～340行目の最新100試合", behind what was chosen and "の" where anything was; in UTF-8
/// when `utf8`, in Shift_JIS otherwise.
std::string window_words(const LogWindow& window, bool utf8, const ChoiceMade& choice = {});

/// The window's words and the matches counted in it: "最新100試合中 25試合", and how many
/// matches without a date a date filter left out, where it left any: " (日付のない3試合を除く)".
std::string counted_words(const LogWindow& window, std::int64_t counted, bool utf8,
                          const ChoiceMade& choice = {});

/// The text forms' window line, in Shift_JIS: "対象 最新100試合中 25試合\n".
std::string window_line(const LogWindow& window, std::int64_t counted,
                        const ChoiceMade& choice = {});

/// A gap between sessions as it is typed: "3h", "1h30m", "45s".
std::string gap_words(std::int64_t seconds);
