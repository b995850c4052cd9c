// How every form names the lines its figures come from, and how many matches they counted:
// "最新100試合中 25試合", "12～340行目の最新100試合中 25試合". The one wording for the text,
// JSON aside (which gives the numbers), and the page.
#pragma once

#include <cstdint>
#include <string>

#include "log/line_reader.h"
#include "words/report_words.h"

/// The lines of `window`: "全試合", "最新100試合", "12～340行目", "12行目以降", "340行目まで",
/// "12～340行目の最新100試合"; in UTF-8 when `utf8`, in Shift_JIS otherwise.
std::string window_words(const LogWindow& window, bool utf8);

/// The window's words and the matches counted in it: "最新100試合中 25試合".
std::string counted_words(const LogWindow& window, std::int64_t counted, bool utf8);

/// The text forms' window line, in Shift_JIS: "対象 最新100試合中 25試合\n".
std::string window_line(const LogWindow& window, std::int64_t counted);
