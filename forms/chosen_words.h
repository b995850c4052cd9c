// How the page and serve name the lines a choice by date or session took: "2026-12-25",
// "2026-12-01～2026-12-25", "セッション 1 (2026-12-25 14:00から)", "セッション 1
// (2026-12-25 15:02から、まだ試合なし)" for one a mark began; and the undated matches it left
// out: "、日付のない試合 2 は除く".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "stats/selection.h"

/// The words of what `selection` chose, `chosen`, in UTF-8; `begun` the mark that began a
/// session no match has followed yet.
std::string chosen_words(const Selection& selection, const Chosen& chosen,
                         std::optional<FactTime> begun);

/// "、日付のない試合 2 は除く"; empty when none was left out.
std::string undated_words(const Chosen& chosen);

/// "2026-12-25".
std::string date_words(CivilDate date);
