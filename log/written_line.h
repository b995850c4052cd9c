// Lines in exactly the shape matchup writes, taken apart by position. Such a line is checked byte
// for byte, and where it passes, its fields are what the byte searches of score_reader.h find; a
// log of a million matches is tallied at the speed of reading it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "log/roster.h"
#include "log/score_file.h"

/// What parse_field gives when the line has no opponent part (no "vs") or shows no outcome.
inline constexpr int NO_FIELD = 0;

/// The three fields of a line, each as parse_field gives it. Small enough to pass in a register.
struct LineFields {
  char own;
  char opponent;
  char result;
  bool operator==(const LineFields&) const = default;
};

/// Bytes after the number field of a written line, up to its line end: "戦目 ", the own name in
/// its field, " vs ", the opponent's field, a space and the outcome.
inline constexpr std::size_t WRITTEN_LINE_TAIL =
    MATCH_SUFFIX.size() + 1 + OWN_WIDTH + VERSUS.size() + OPPONENT_WIDTH + 1 + WIN_NAME.size();

namespace written_line {

// Offsets behind the number field of a written line.
inline constexpr std::size_t OWN_AT = MATCH_SUFFIX.size() + 1;
inline constexpr std::size_t VERSUS_AT = OWN_AT + OWN_WIDTH;
inline constexpr std::size_t OPPONENT_AT = VERSUS_AT + VERSUS.size();
inline constexpr std::size_t OUTCOME_AT = OPPONENT_AT + OPPONENT_WIDTH + 1;
static_assert(OUTCOME_AT + WIN_NAME.size() == WRITTEN_LINE_TAIL);

// Each name as its two fields hold it: right-aligned in the own field, left in the opponent's.
template <std::size_t WIDTH, bool RIGHT>
inline constexpr auto padded_names() {
  std::array<std::array<char, WIDTH>, ROSTER_SIZE> padded{};
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    const std::string_view name = ROSTER_NAMES[i];
    padded[i].fill(' ');
    const std::size_t at = RIGHT ? WIDTH - name.size() : 0;
    for (std::size_t j = 0; j < name.size(); ++j) padded[i][at + j] = name[j];
  }
  return padded;
}
inline constexpr auto OWN_FIELDS = padded_names<OWN_WIDTH, true>();
inline constexpr auto OPPONENT_FIELDS = padded_names<OPPONENT_WIDTH, false>();

// Finds which name a field holds from two of its bytes, through a table of 256 entries: the
// multiplier is searched when compiling, so that no two names share an entry.
template <std::size_t WIDTH>
struct FieldIndex {
  std::size_t first;
  std::size_t second;
  unsigned multiplier = 0;
  std::array<signed char, 256> slot{};

  constexpr FieldIndex(const std::array<std::array<char, WIDTH>, ROSTER_SIZE>& fields,
                       std::size_t first_at, std::size_t second_at)
      : first(first_at), second(second_at) {
    for (; multiplier < 256; ++multiplier) {
      slot.fill(-1);
      bool distinct = true;
      for (std::size_t i = 0; i < ROSTER_SIZE && distinct; ++i) {
        signed char& s = slot[key(fields[i].data())];
        distinct = s < 0;
        s = static_cast<signed char>(i);
      }
      if (distinct) return;
    }
  }
  constexpr std::size_t key(const char* field) const {
    return (static_cast<unsigned char>(field[first]) * multiplier +
            static_cast<unsigned char>(field[second])) &
           0xff;
  }
};

// The own field is right-aligned, so its last bytes are the name's; three bytes from the end
// and the last one tell all eleven apart. The opponent's names start the field, and their
// second bytes alone differ.
inline constexpr FieldIndex<OWN_WIDTH> OWN_INDEX(OWN_FIELDS, OWN_WIDTH - 3, OWN_WIDTH - 1);
inline constexpr FieldIndex<OPPONENT_WIDTH> OPPONENT_INDEX(OPPONENT_FIELDS, 0, 1);
static_assert(OWN_INDEX.multiplier < 256 && OPPONENT_INDEX.multiplier < 256);

// Every tail a written line can have, behind its number: 11 own characters times 11 opponents
// times 2 outcomes. Two table look-ups pick the only candidate; one comparison checks every byte.
using Tail = std::array<char, WRITTEN_LINE_TAIL>;
inline constexpr auto TAILS = [] {
  std::array<std::array<std::array<Tail, 2>, ROSTER_SIZE>, ROSTER_SIZE> tails{};
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
      for (std::size_t won = 0; won < 2; ++won) {
        Tail& tail = tails[own][opponent][won];
        std::size_t at = 0;
        const auto put = [&](auto bytes) {
          for (char c : bytes) tail[at++] = c;
        };
        put(MATCH_SUFFIX);
        put(std::string_view(" "));
        put(OWN_FIELDS[own]);
        put(VERSUS);
        put(OPPONENT_FIELDS[opponent]);
        put(std::string_view(" "));
        put(won ? WIN_NAME : LOSS_NAME);
      }
    }
  }
  return tails;
}();

// The number field is checked four bytes at a time for bytes 0x20 to 0x3F: space, the digits
// and a little punctuation. None of them is "v", "s", CR or LF, or can start a name or an
// outcome, so such a field cannot change what the byte searches find.
inline bool in_number_range(const char* four) {
  std::uint32_t bytes;
  std::memcpy(&bytes, four, sizeof bytes);
  return (bytes & 0xe0e0e0e0u) == 0x20202020u;
}

inline bool is_number_field(std::string_view field) {
  static_assert(NUMBER_WIDTH >= 4);
  for (std::size_t at = 0; at + 4 < field.size(); at += 4) {
    if (!in_number_range(field.data() + at)) return false;
  }
  return in_number_range(field.data() + field.size() - 4);
}

}  // namespace written_line

/// The fields of a line in exactly the shape format_score_line writes, given without its line
/// end; for any other text, own is NO_FIELD.
///
/// Such a line holds no "v" or "s" before " vs ", no name but the two in their fields and no
/// outcome bytes but its own, so the byte searches of parse_field find exactly what stands in
/// the fields; checking every byte of the shape is what makes that safe.
inline LineFields parse_written_line(std::string_view body) {
  using namespace written_line;
  constexpr LineFields NOT_WRITTEN{NO_FIELD, NO_FIELD, NO_FIELD};
  if (body.size() < NUMBER_WIDTH + WRITTEN_LINE_TAIL) return NOT_WRITTEN;
  const std::size_t number_width = body.size() - WRITTEN_LINE_TAIL;
  const char* tail = body.data() + number_width;
  const int own = OWN_INDEX.slot[OWN_INDEX.key(tail + OWN_AT)];
  const int opponent = OPPONENT_INDEX.slot[OPPONENT_INDEX.key(tail + OPPONENT_AT)];
  static_assert(WIN_NAME[0] != LOSS_NAME[0]);
  const bool won = tail[OUTCOME_AT] == WIN_NAME[0];
  if (own < 0 || opponent < 0 ||
      std::memcmp(
          tail,
          TAILS[static_cast<std::size_t>(own)][static_cast<std::size_t>(opponent)][won].data(),
          WRITTEN_LINE_TAIL) != 0 ||
      !is_number_field(body.substr(0, number_width))) {
    return NOT_WRITTEN;
  }
  return {static_cast<char>(FIRST_CHARACTER + own), static_cast<char>(FIRST_CHARACTER + opponent),
          won ? WIN_CODE : LOSS_CODE};
}

/// Feeds `take` the fields of each leading line of `stored` that is in the written shape and
/// ends in CR LF, and returns how many bytes those lines span.
template <class Take>
std::size_t take_written_lines(std::string_view stored, Take take) {
  std::size_t used = 0;
  // Guessed from the line before: numbers widen only once every ten times as many matches.
  std::size_t body = NUMBER_WIDTH + WRITTEN_LINE_TAIL;
  for (;;) {
    const std::string_view rest = stored.substr(used);
    if (rest.size() < body + 2 || rest[body] != '\r' || rest[body + 1] != '\n') {
      const std::size_t number_width = rest.find_first_not_of(" 0123456789");
      if (number_width == std::string_view::npos) return used;
      body = number_width + WRITTEN_LINE_TAIL;
      if (rest.size() < body + 2 || rest[body] != '\r' || rest[body + 1] != '\n') return used;
    }
    const LineFields fields = parse_written_line(rest.substr(0, body));
    if (fields.own == NO_FIELD) return used;
    take(fields);
    used += body + 2;
  }
}
