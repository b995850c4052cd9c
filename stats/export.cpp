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
// in a slot of a fixed size; the number is counted up in decimal from line to line. A line then
// costs a few fixed-size copies into a buffer reused for every batch, which goes out in one
// piece, and a line that is no match writes the same and is not kept.

namespace {

// The own characters, a slot for a line that names none, and one for a line that is no match.
constexpr std::size_t OWN_SLOTS = ROSTER_SIZE + 1;
constexpr std::size_t TAILS = OWN_SLOTS * ROSTER_SIZE * 2 + 1;
constexpr std::size_t NOT_A_MATCH = TAILS - 1;

// Room for the widest int64.
constexpr std::size_t NUMBER_BYTES = 20;

// What comes before the number: the separator from the record before it, in JSON.
constexpr std::string_view JSON_HEAD = ",\n  {\"number\": ";

constexpr std::array<std::uint8_t, 256> CHARACTER_SLOT = [] {
  std::array<std::uint8_t, 256> slot{};
  slot.fill(ROSTER_SIZE);
  for (std::size_t i = 0; i < ROSTER_SIZE; ++i) {
    slot[FIRST_CHARACTER + i] = static_cast<std::uint8_t>(i);
  }
  return slot;
}();

std::size_t tail_index(const LineFields& f) {
  const std::size_t own = CHARACTER_SLOT[static_cast<unsigned char>(f.own)];
  const std::size_t opponent = CHARACTER_SLOT[static_cast<unsigned char>(f.opponent)];
  const std::size_t index = (own * ROSTER_SIZE + opponent) * 2 + (f.outcome == WIN_CODE);
  return is_match(f) ? index : NOT_A_MATCH;
}

// The line number in decimal, right-aligned in `digits` from `start` on.
struct Counter {
  std::array<char, NUMBER_BYTES> digits;
  std::size_t start;
};

Counter counter_at(std::int64_t number) {
  Counter c;
  c.digits.fill('0');
  char text[NUMBER_BYTES];
  const std::size_t size =
      static_cast<std::size_t>(std::to_chars(text, text + NUMBER_BYTES, number).ptr - text);
  c.start = NUMBER_BYTES - size;
  std::memcpy(c.digits.data() + c.start, text, size);
  return c;
}

void count_up(Counter& c) {
  std::size_t at = NUMBER_BYTES - 1;
  while (c.digits[at] == '9') c.digits[at--] = '0';
  ++c.digits[at];
  if (at < c.start) c.start = at;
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
  const std::string_view head = form == ExportForm::json ? JSON_HEAD : std::string_view{};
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
      std::memcpy(at, number.digits.data() + number.start, NUMBER_BYTES);
      at += NUMBER_BYTES - number.start;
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
