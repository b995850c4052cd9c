// A match line of score.txt: its layout, stated here and nowhere else, the line written from it,
// and the line recognised by it. The writer (log/record_match.cpp) formats lines here, undo
// (log/undo.cpp) checks a line against what would have been written, and the reader
// (log/line_reader.cpp) takes lines in the written shape apart by position here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/shift_jis.h"
#include "log/line_fields.h"
#include "log/roster.h"

// One line: "%5d戦目 %10s vs %-11s %s\n", that is the match number right-aligned in five bytes
// (wider once it has more digits), "戦目", a space, the own name right-aligned in ten bytes,
// " vs ", the opponent's name left-aligned in eleven, a space and the outcome. 39 bytes as read
// while the number has at most five digits, 40 on disk with CR LF.
namespace score_line {

inline constexpr std::size_t NUMBER_WIDTH = 5;
inline constexpr TextForms MATCH_SUFFIX = text_forms<u8"戦目">;
inline constexpr std::size_t OWN_WIDTH = 10;
inline constexpr std::string_view VERSUS = " vs ";
inline constexpr std::size_t OPPONENT_WIDTH = 11;
static_assert(WIN_NAME.size() == LOSS_NAME.size());
inline constexpr std::size_t OUTCOME_WIDTH = WIN_NAME.size();

// Where each field starts behind the number, and how long that tail is up to the line end.
inline constexpr std::size_t OWN_AT = MATCH_SUFFIX.shift_jis.size() + 1;
inline constexpr std::size_t VERSUS_AT = OWN_AT + OWN_WIDTH;
inline constexpr std::size_t OPPONENT_AT = VERSUS_AT + VERSUS.size();
inline constexpr std::size_t OUTCOME_AT = OPPONENT_AT + OPPONENT_WIDTH + 1;
inline constexpr std::size_t TAIL_SIZE = OUTCOME_AT + OUTCOME_WIDTH;

using Tail = std::array<char, TAIL_SIZE>;

/// Everything of a line behind its number and before its line end, for characters by roster
/// index and the outcome.
constexpr Tail tail(std::size_t own, std::size_t opponent, bool won) {
  Tail t{};
  t.fill(' ');
  const auto put = [&t](std::size_t at, std::string_view bytes) {
    for (char c : bytes) t[at++] = c;
  };
  put(0, MATCH_SUFFIX.shift_jis);
  const std::string_view own_name = ROSTER_NAMES[own];
  put(OWN_AT + OWN_WIDTH - own_name.size(), own_name);
  put(VERSUS_AT, VERSUS);
  put(OPPONENT_AT, ROSTER_NAMES[opponent]);
  put(OUTCOME_AT, won ? WIN_NAME : LOSS_NAME);
  return t;
}

/// The longest line the writer can store: the widest number, the tail (half as long again in
/// UTF-8, where each two-byte character takes three) and CR LF.
inline constexpr std::size_t LONGEST_STORED_LINE = 20 + TAIL_SIZE * 3 / 2 + 2;

}  // namespace score_line

/// One match as one log line, ending in "\n".
std::string format_score_line(std::int64_t number, Own own, Opponent opponent, Outcome outcome);

/// The number at the start of a line as format_score_line pads it (`text` is the spaces and
/// digits before "戦目"); -1 for anything else.
std::int64_t padded_number(std::string_view text);

/// What read_written_lines took from the front of the bytes it was given.
struct WrittenLines {
  std::size_t bytes = 0;
  std::size_t lines = 0;
};

/// Takes the fields of the leading lines of `stored` that are in exactly the written shape and
/// end in CR LF or a bare LF, as many as `into` holds, by position: the positional path of the
/// reader. The first line of another shape, or one cut by the end of `stored`, stops it.
WrittenLines read_written_lines(std::string_view stored, std::span<LineFields> into);
