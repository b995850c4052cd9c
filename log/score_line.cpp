// How a match line is written and recognised.
//
// Recognising a written line by position: two table look-ups name the only tail it can have
// (WRITTEN_TAILS), and one comparison checks every byte of it; the number field is checked apart.
// A written line holds no "v" or "s" before " vs ", no name but the two in their fields and no
// outcome bytes but its own, so the fields found this way are those parse_field finds on it.
#include "log/score_line.h"

#include <bit>
#include <cstring>

#include "base/number.h"
#include "log/text_mode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void pad_left(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

}  // namespace

std::string format_score_line(std::int64_t number, Own own, Opponent opponent, Outcome outcome) {
  std::string line;
  pad_left(line, std::to_string(number), score_line::NUMBER_WIDTH);
  const score_line::Tail tail =
      score_line::tail(static_cast<std::size_t>(roster_index(own)),
                       static_cast<std::size_t>(roster_index(opponent)), outcome == Outcome::win);
  line.append(tail.begin(), tail.end());
  line += LF;
  return line;
}

std::int64_t padded_number(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  // Up to 18 digits, which cannot overflow; recording would need 10^18 matches to write more.
  if (text.size() - at > 18) return -1;
  const ReadNumber number = read_number(text.substr(at), 0, 999'999'999'999'999'999);
  return number ? static_cast<std::int64_t>(number.value) : -1;
}

namespace {

using score_line::TAIL_SIZE;

// Every tail a written line can have behind its number, by own, opponent and outcome, with the
// fields it stands for beside it: one look-up finds both.
struct WrittenTail {
  score_line::Tail tail;
  LineFields fields;
};

constexpr auto WRITTEN_TAILS = [] {
  std::array<std::array<std::array<WrittenTail, 2>, ROSTER_SIZE>, ROSTER_SIZE> tails{};
  for (std::size_t own = 0; own < ROSTER_SIZE; ++own) {
    for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
      for (std::size_t won = 0; won < 2; ++won) {
        tails[own][opponent][won] = {score_line::tail(own, opponent, won != 0),
                                     {code_of_index<Own>(static_cast<int>(own)),
                                      code_of_index<Opponent>(static_cast<int>(opponent)),
                                      won ? Outcome::win : Outcome::loss}};
      }
    }
  }
  return tails;
}();

// The own name told by the last four bytes of its field, where a right-aligned name ends
// whatever its length: a multiplier, found while compiling, sends each name's four bytes to a
// slot of its own among 32, and any other four bytes to some slot, which the whole tail's
// comparison then refuses. Counting the leading spaces to find a name's second byte took a
// branch and twice the steps.
constexpr std::size_t OWN_SLOT_BITS = 5;

struct OwnByEnd {
  std::uint32_t multiplier = 0;
  std::array<signed char, std::size_t{1} << OWN_SLOT_BITS> name{};
};

constexpr std::uint32_t own_end_of(const score_line::Tail& tail) {
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    end |= static_cast<std::uint32_t>(
               static_cast<unsigned char>(tail[score_line::OWN_AT + score_line::OWN_WIDTH - 4 + i]))
           << (8 * i);
  }
  return end;
}

constexpr std::size_t own_slot(std::uint32_t end, std::uint32_t multiplier) {
  return (end * multiplier) >> (32 - OWN_SLOT_BITS);
}

constexpr OwnByEnd OWN_BY_END = [] {
  for (std::uint32_t multiplier = 0x9e3779b1u;; multiplier += 2) {
    OwnByEnd found{multiplier, {}};
    found.name.fill(-1);
    bool apart = true;
    for (std::size_t own = 0; own < ROSTER_SIZE && apart; ++own) {
      signed char& slot =
          found.name[own_slot(own_end_of(score_line::tail(own, 0, true)), multiplier)];
      apart = slot < 0;
      slot = static_cast<signed char>(own);
    }
    if (apart) return found;
  }
}();

int own_candidate(const char* field) {
  static_assert(std::endian::native == std::endian::little);
  std::uint32_t end;
  std::memcpy(&end, field + score_line::OWN_WIDTH - 4, sizeof end);
  return OWN_BY_END.name[own_slot(end, OWN_BY_END.multiplier)];
}

// The opponent's name, left-aligned, told by its second byte (NAME_BY_SECOND_BYTE); -1 for none.
int opponent_candidate(const char* field) {
  return NAME_BY_SECOND_BYTE[static_cast<unsigned char>(field[1])];
}

// The number field is checked four bytes at a time for bytes 0x20 to 0x3F: space, the digits
// and a little punctuation. None of them is "v", "s", CR or LF, or can start a name or an
// outcome, so such a field cannot change what the byte searches find.
bool in_number_range(const char* four) {
  std::uint32_t bytes;
  std::memcpy(&bytes, four, sizeof bytes);
  return (bytes & 0xe0e0e0e0u) == 0x20202020u;
}

bool is_number_field(std::string_view field) {
  static_assert(score_line::NUMBER_WIDTH >= 4);
  // The first four and the last four, which overlap up to eight bytes (every number below
  // 10^8), and those between them beyond that.
  const char* const last = field.data() + field.size() - 4;
  // Joined as bits rather than by &&, so that no field's bytes decide a branch.
  unsigned in_range = static_cast<unsigned>(in_number_range(field.data())) &
                      static_cast<unsigned>(in_number_range(last));
  for (const char* at = field.data() + 4; at < last; at += 4)
    in_range &= static_cast<unsigned>(in_number_range(at));
  return in_range != 0;
}

// True when the TAIL_SIZE bytes at `text` are `tail`: one 32-byte comparison (two halves on
// SSE2, the x86-64 baseline) and one byte, where a byte loop would branch on every byte.
bool same_tail(const char* text, const score_line::Tail& tail) {
  static_assert(TAIL_SIZE == 33);
#if defined(__SSE2__)
  const __m128i low =
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail.data())));
  const __m128i high =
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail.data() + 16)));
  return _mm_movemask_epi8(_mm_and_si128(low, high)) == 0xffff && text[32] == tail[32];
#else
  return std::memcmp(text, tail.data(), TAIL_SIZE) == 0;
#endif
}

// The fields of a line of `body` bytes at `line`, without its line end, into `fields`, when it
// is exactly in the written shape; false for any other text. The fields go straight to where
// they are kept, whole: put together byte by byte on the stack, they were read back before the
// bytes had landed, which stalled every line.
bool parse_written_line(const char* line, std::size_t body, LineFields& fields) {
  if (body < score_line::NUMBER_WIDTH + TAIL_SIZE) return false;
  const std::size_t number_width = body - TAIL_SIZE;
  const char* tail = line + number_width;
  const int own = own_candidate(tail + score_line::OWN_AT);
  const int opponent = opponent_candidate(tail + score_line::OPPONENT_AT);
  static_assert(WIN_NAME[0] != LOSS_NAME[0]);
  const bool won = tail[score_line::OUTCOME_AT] == WIN_NAME[0];
  if ((own | opponent) < 0) return false;
  const auto o = static_cast<std::size_t>(own);
  const auto p = static_cast<std::size_t>(opponent);
  const WrittenTail& written = WRITTEN_TAILS[o][p][won];
  if (!same_tail(tail, written.tail) || !is_number_field({line, number_width})) return false;
  fields = written.fields;
  return true;
}

// The bytes of the line end behind `body` bytes of the `left` at `text`: 2 for CR LF, 1 for a
// bare LF, 0 when neither follows. A written body holds no CR, so either way the line reads as
// the body.
std::size_t line_end_after(const char* text, std::size_t left, std::size_t body) {
  // CR LF, as the log is written, first: its two bytes in one comparison.
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint16_t CR_LF = static_cast<std::uint16_t>(CR | (LF << 8));
  std::uint16_t two;
  if (left > body + 1) {
    std::memcpy(&two, text + body, sizeof two);
    if (two == CR_LF) return 2;
  }
  return left > body && text[body] == LF ? 1 : 0;
}

}  // namespace

WrittenLines read_written_lines(std::string_view stored, std::span<LineFields> into) {
  const char* const start = stored.data();
  const char* const end = start + stored.size();
  const char* at = start;
  std::size_t lines = 0;
  // Guessed from the line before: numbers widen only once every ten times as many matches.
  std::size_t body = score_line::NUMBER_WIDTH + TAIL_SIZE;
  while (lines < into.size()) {
    const auto left = static_cast<std::size_t>(end - at);
    std::size_t line_end = line_end_after(at, left, body);
    if (line_end == 0) {
      const std::size_t number_width = std::string_view(at, left).find_first_not_of(" 0123456789");
      if (number_width == std::string_view::npos) break;
      body = number_width + TAIL_SIZE;
      line_end = line_end_after(at, left, body);
      if (line_end == 0) break;
    }
    if (!parse_written_line(at, body, into[lines])) break;
    ++lines;
    at += body + line_end;
  }
  return {static_cast<std::size_t>(at - start), lines};
}
