#include "stats/export.h"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "log/line_reader.h"
#include "stats/report_csv.h"
#include "stats/report_json.h"

// An exported record is its number and a tail that depends on the line's three fields alone.
// The tails are made once, before reading, by the very functions that state the two forms, each
// in a slot of a fixed size; the number is counted up from line to line. A line then
// costs a few fixed-size copies into a buffer reused for every batch, which goes out in one
// piece, and a line that is no match writes the same and is not kept.

namespace {

// The own characters, a slot for a line that names none, and one for a line that is no match.
constexpr std::size_t OWN_SLOTS = ROSTER_SIZE + 1;
constexpr std::size_t TAILS = OWN_SLOTS * ROSTER_SIZE * 2 + 1;
constexpr std::size_t NOT_A_MATCH = TAILS - 1;

// Room for the widest int64, and the slack of the fixed-size copy of its high digits.
constexpr std::size_t NUMBER_BYTES = 20 + 16;

// What comes before the number: the separator from the record before it, in JSON.
constexpr std::string_view JSON_HEAD = ",\n  {\"number\": ";

std::size_t tail_index(const LineFields& f) {
  const std::size_t own = CHARACTER_SLOT[static_cast<unsigned char>(f.own)];
  const std::size_t opponent = CHARACTER_SLOT[static_cast<unsigned char>(f.opponent)];
  const std::size_t index = (own * ROSTER_SIZE + opponent) * 2 + (f.outcome == WIN_CODE);
  return is_match(f) ? index : NOT_A_MATCH;
}

// The line number, written as its digits above the last four, which change once in 10,000
// lines, and those four from a table: a line copies both and looks up nothing it has just
// written, which would stall the copy.
constexpr std::int64_t LOW = 10000;
constexpr std::size_t LOW_DIGITS = 4;
constexpr std::size_t HIGH_BYTES = 16;  // more than the digits of INT64_MAX / LOW

constexpr std::array<char, LOW* LOW_DIGITS> FOUR_DIGITS = [] {
  std::array<char, LOW * LOW_DIGITS> digits{};
  for (std::int64_t n = 0; n < LOW; ++n) {
    std::int64_t rest = n;
    for (std::size_t i = LOW_DIGITS; i-- > 0; rest /= 10) {
      digits[static_cast<std::size_t>(n) * LOW_DIGITS + i] = static_cast<char>('0' + rest % 10);
    }
  }
  return digits;
}();

struct Counter {
  std::int64_t high = 0;
  std::int64_t low = 0;
  std::array<char, HIGH_BYTES> high_text{};
  std::size_t high_size = 0;  ///< 0 while high is 0: then the four lose their leading zeros
};

void set_high(Counter& c) {
  c.high_size =
      c.high == 0
          ? 0
          : static_cast<std::size_t>(
                std::to_chars(c.high_text.data(), c.high_text.data() + HIGH_BYTES, c.high).ptr -
                c.high_text.data());
}

Counter counter_at(std::int64_t number) {
  Counter c;
  c.high = number / LOW;
  c.low = number % LOW;
  set_high(c);
  return c;
}

char* write_number(char* at, const Counter& c) {
  std::memcpy(at, c.high_text.data(), HIGH_BYTES);
  at += c.high_size;
  std::size_t skip = 0;
  if (c.high_size == 0) skip = c.low < 10 ? 3 : c.low < 100 ? 2 : c.low < 1000 ? 1 : 0;
  std::memcpy(at, FOUR_DIGITS.data() + static_cast<std::size_t>(c.low) * LOW_DIGITS + skip,
              LOW_DIGITS);
  return at + LOW_DIGITS - skip;
}

void count_up(Counter& c) {
  if (++c.low < LOW) return;
  c.low = 0;
  ++c.high;
  set_high(c);
}

template <std::size_t SLOT>
struct Tails {
  std::array<std::array<char, SLOT>, TAILS> bytes{};
  std::array<std::size_t, TAILS> size{};
};

template <std::size_t SLOT>
void make_tails(ExportForm form, Tails<SLOT>& tails) {
  for (std::size_t own = 0; own < OWN_SLOTS; ++own) {
    for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
      for (const OutcomeCode outcome : {WIN_CODE, LOSS_CODE}) {
        const LineFields f{static_cast<char>(own < ROSTER_SIZE ? FIRST_CHARACTER + own : NO_NAME),
                           static_cast<char>(FIRST_CHARACTER + opponent), outcome};
        std::string tail;
        if (form == ExportForm::csv) {
          append_export_csv_fields(tail, f);
        } else {
          append_export_json_fields(tail, f);
        }
        // The longest name and outcome fit with room to spare: the slots are sized by hand.
        const std::size_t index = tail_index(f);
        tails.size[index] = tail.size() < SLOT ? tail.size() : SLOT;
        std::memcpy(tails.bytes[index].data(), tail.data(), tails.size[index]);
      }
    }
  }
}

template <std::size_t SLOT>
bool write_records(LineReader& reader, ExportForm form, void (*out)(std::string_view)) {
  Tails<SLOT> tails;
  make_tails(form, tails);
  // Empty for CSV but pointing into JSON_HEAD all the same: memcpy takes no null pointer.
  const std::string_view head = form == ExportForm::json ? JSON_HEAD : JSON_HEAD.substr(0, 0);
  std::vector<char> buffer(BATCH_LINES * (head.size() + NUMBER_BYTES + SLOT));
  bool first = true;
  for (LineBatch batch; read_batch(reader, batch);) {
    char* at = buffer.data();
    Counter number = counter_at(batch.first_line);
    for (const LineFields& f : batch.lines) {
      const std::size_t index = tail_index(f);
      char* const record = at;
      std::memcpy(at, head.data(), head.size());
      at += head.size();
      at = write_number(at, number);
      std::memcpy(at, tails.bytes[index].data(), SLOT);
      at += tails.size[index];
      at = index == NOT_A_MATCH ? record : at;
      count_up(number);
    }
    std::string_view piece(buffer.data(), static_cast<std::size_t>(at - buffer.data()));
    // The first record of a JSON array follows the "[" with no comma.
    if (first && !piece.empty()) {
      if (form == ExportForm::json) piece.remove_prefix(1);
      first = false;
    }
    out(piece);
  }
  if (read_failed(reader)) return false;
  if (form == ExportForm::json) out(first ? "]\n" : EXPORT_JSON_END);
  return true;
}

}  // namespace

bool export_log(const ScoreFile& file, ExportForm form, void (*out)(std::string_view)) {
  LineReader reader;
  if (!start_reading(reader, file)) return false;
  out(form == ExportForm::csv ? export_csv_start() : EXPORT_JSON_START);
  // A CSV record's tail is at most 38 bytes, a JSON one's 77.
  return form == ExportForm::csv ? write_records<48>(reader, form, out)
                                 : write_records<96>(reader, form, out);
}
