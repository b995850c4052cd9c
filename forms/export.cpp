#include "forms/export.h"

#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "forms/report_csv.h"
#include "forms/report_json.h"
#include "log/read_in_order.h"

// An exported record is its number and a tail that depends on the line's three fields alone.
// The tails are made once, before reading, by the very functions that state the two forms, each
// in a slot of a fixed size; the number is counted up from line to line. A line then
// costs a few fixed-size copies into a buffer reused for every batch, which goes out in one
// piece, and a line that is no match writes the same and is not kept. Without the facts file
// every record's date and rival are empty, and the tails end with them; with it, the tails stop
// at the outcome, and each line's date is written by digits and its rival's name copied from
// the names made once, each in both forms.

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
  const std::size_t index = (own * ROSTER_SIZE + opponent) * 2 + (f.outcome == Outcome::win);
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
void make_tails(ExportForm form, bool dated, Tails<SLOT>& tails) {
  for (std::size_t own = 0; own < OWN_SLOTS; ++own) {
    for (std::size_t opponent = 0; opponent < ROSTER_SIZE; ++opponent) {
      for (const Outcome outcome : {Outcome::win, Outcome::loss}) {
        const LineFields f{code_of_index<Own>(static_cast<int>(own)),
                           code_of_index<Opponent>(static_cast<int>(opponent)), outcome};
        std::string tail;
        if (form == ExportForm::csv) {
          append_export_csv_fields(tail, f);
          if (!dated) append_export_csv_facts(tail, std::nullopt, {});
        } else {
          append_export_json_fields(tail, f);
          if (!dated) append_export_json_facts(tail, std::nullopt, {});
        }
        // The longest name and outcome fit with room to spare: the slots are sized by hand.
        const std::size_t index = tail_index(f);
        tails.size[index] = tail.size() < SLOT ? tail.size() : SLOT;
        std::memcpy(tails.bytes[index].data(), tail.data(), tails.size[index]);
      }
    }
  }
}

// What has been written of one chunk in hand, until it goes out.
struct Written {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::size_t capacity = 0;
  /// The rival written last, as the facts file names them and as the form writes them: a player
  /// meets one rival for a run of matches.
  std::string rival;
  std::string rival_text;
};

template <std::size_t SLOT>
struct Writing {
  // Made by make_unique, which clang 14 cannot make an aggregate from.
  explicit Writing(ExportOutput to, const ExportFacts& with) : out(to), facts(with) {}
  ExportOutput out;
  ExportFacts facts;
  std::vector<std::string> rivals;  ///< each rival's name as the form writes it
  std::size_t longest_rival = 0;
  bool write_failed = false;
  Tails<SLOT> tails;
  std::array<Written, MOST_CHUNKS_IN_HAND> written;
  bool first = true;  ///< nothing has gone out yet
};

// Room for `bytes` more, kept once grown: a thread's next chunks are about as large.
void make_room(Written& w, std::size_t bytes) {
  if (w.size + bytes <= w.capacity) return;
  const std::size_t capacity = std::max(w.capacity * 2, w.size + bytes);
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (w.size > 0) std::memcpy(grown.get(), w.bytes.get(), w.size);
  w.bytes = std::move(grown);
  w.capacity = capacity;
}

// What comes before the number, by form: a constant, so that copying it is a store or two and
// not a call.
template <ExportForm FORM>
constexpr std::string_view HEAD = FORM == ExportForm::json ? JSON_HEAD : std::string_view();

template <ExportForm FORM, std::size_t SLOT>
constexpr std::size_t RECORD_BYTES = HEAD<FORM>.size() + NUMBER_BYTES + SLOT;

// A record's head, number and tail: the fixed-size copies every line costs.
template <ExportForm FORM, std::size_t SLOT>
char* write_record(char* at, const Counter& number, const Tails<SLOT>& tails, std::size_t index) {
  if constexpr (!HEAD<FORM>.empty()) {
    std::memcpy(at, HEAD<FORM>.data(), HEAD<FORM>.size());
    at += HEAD<FORM>.size();
  }
  at = write_number(at, number);
  std::memcpy(at, tails.bytes[index].data(), SLOT);
  return at + tails.size[index];
}

// "2026-12-25T16:45:03+09:00" by its digits, as fact_time_text writes it; the day's ten
// characters kept from the line before, which nearly always shares it.
constexpr std::size_t TIME_BYTES = 25;

struct DayInHand {
  std::int64_t day = INT64_MIN;
  std::array<char, 10> text{};
};

char* two_digits(char* at, std::int64_t n) {
  at[0] = static_cast<char>('0' + n / 10);
  at[1] = static_cast<char>('0' + n % 10);
  return at + 2;
}

char* write_time(char* at, const LineDate& date, DayInHand& in_hand) {
  const std::int64_t shown = date.at + date.offset;
  const std::int64_t day = (shown >= 0 ? shown : shown - 86399) / 86400;
  if (day != in_hand.day) {
    const CivilDate civil = civil_from_days(day);
    if (civil.year < 0 || civil.year > 9999) {
      const std::string text = fact_time_text(date.time());
      std::memcpy(at, text.data(), std::min(text.size(), TIME_BYTES));
      return at + std::min(text.size(), TIME_BYTES);
    }
    char* d = in_hand.text.data();
    d = two_digits(d, civil.year / 100);
    d = two_digits(d, civil.year % 100);
    *d++ = '-';
    d = two_digits(d, civil.month);
    *d++ = '-';
    two_digits(d, civil.day);
    in_hand.day = day;
  }
  std::memcpy(at, in_hand.text.data(), in_hand.text.size());
  at += in_hand.text.size();
  const std::int64_t seconds = shown - day * 86400;
  *at++ = 'T';
  at = two_digits(at, seconds / 3600);
  *at++ = ':';
  at = two_digits(at, seconds / 60 % 60);
  *at++ = ':';
  at = two_digits(at, seconds % 60);
  const std::int64_t minutes = (date.offset < 0 ? -date.offset : date.offset) / 60;
  *at++ = date.offset < 0 ? '-' : '+';
  at = two_digits(at, minutes / 60);
  *at++ = ':';
  return two_digits(at, minutes % 60);
}

// `bytes` written at `at`; the end of what was written. An empty view may hold no pointer at all,
// which memcpy may not be given.
char* put_bytes(char* at, std::string_view bytes) {
  if (bytes.empty()) return at;
  std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

constexpr std::string_view JSON_DATE = ", \"date\": ";
constexpr std::string_view JSON_RIVAL = ", \"rival\": ";

// A record's date and rival and its end, behind its outcome.
template <ExportForm FORM, std::size_t SLOT>
char* write_facts(const Writing<SLOT>& writing, char* at, const LineDate& date, DayInHand& day) {
  const auto copy = [&at](std::string_view bytes) { at = put_bytes(at, bytes); };
  if constexpr (FORM == ExportForm::csv) {
    *at++ = ',';
    if (date.dated()) at = write_time(at, date, day);
    *at++ = ',';
    if (date.rival != NO_RIVAL) copy(writing.rivals[date.rival]);
    *at++ = '\n';
  } else {
    copy(JSON_DATE);
    if (date.dated()) {
      *at++ = '"';
      at = write_time(at, date, day);
      *at++ = '"';
    } else {
      copy("null");
    }
    copy(JSON_RIVAL);
    copy(date.rival != NO_RIVAL ? std::string_view(writing.rivals[date.rival]) : "null");
    *at++ = '}';
  }
  return at;
}

template <ExportForm FORM, std::size_t SLOT>
constexpr std::size_t FACT_BYTES = JSON_DATE.size() + JSON_RIVAL.size() + TIME_BYTES + 8;

// The export with the facts file: each line's record ends in its date and rival, and a line
// not chosen is not written.
template <ExportForm FORM, std::size_t SLOT>
void write_dated_batch(Writing<SLOT>& writing, std::size_t slot, const LineBatch& batch) {
  Written& w = writing.written[slot];
  make_room(w, batch.lines.size() *
                   (RECORD_BYTES<FORM, SLOT> + FACT_BYTES<FORM, SLOT> + writing.longest_rival));
  const Tails<SLOT>& tails = writing.tails;
  const std::vector<LineDate>& dates = writing.facts.dates->lines;
  const LineChoice* choice = writing.facts.choice;
  char* at = w.bytes.get() + w.size;
  Counter number = counter_at(batch.first_line);
  std::int64_t line = batch.first_line;
  DayInHand day;
  for (const LineFields& f : batch.lines) {
    const std::size_t index = tail_index(f);
    if (index != NOT_A_MATCH && (!choice || choice->chosen.has(line))) {
      at = write_record<FORM, SLOT>(at, number, tails, index);
      const auto n = static_cast<std::size_t>(line - 1);
      at = write_facts<FORM, SLOT>(writing, at, n < dates.size() ? dates[n] : LineDate{}, day);
    }
    count_up(number);
    ++line;
  }
  w.size = static_cast<std::size_t>(at - w.bytes.get());
}

// A rival's name as the form writes it: the one written last again, or made anew.
template <ExportForm FORM>
std::string_view rival_text(Written& w, std::string_view name) {
  if (name != w.rival) {
    w.rival.assign(name);
    w.rival_text.clear();
    if (FORM == ExportForm::csv) {
      append_csv_field(w.rival_text, name);
    } else {
      append_json_string(w.rival_text, name);
    }
  }
  return w.rival_text;
}

// A time as the facts file holds it, which is the form the export writes, but for an offset of
// zero written "-00:00", which the export writes "+00:00".
char* copy_time(char* at, std::string_view time) {
  std::memcpy(at, time.data(), TIME_BYTES);
  constexpr std::size_t SIGN = 19;
  if (at[SIGN] == '-' && std::memcmp(at + SIGN + 1, "00:00", 5) == 0) at[SIGN] = '+';
  return at + TIME_BYTES;
}

// The export with the facts read beside the lines: each record ends in its line's date and
// rival as the facts file holds them.
template <ExportForm FORM, std::size_t SLOT>
void write_fact_batch(Writing<SLOT>& writing, std::size_t slot, const LineBatch& batch,
                      std::span<const LineFact> facts) {
  Written& w = writing.written[slot];
  constexpr std::size_t LINE_BYTES = RECORD_BYTES<FORM, SLOT> + FACT_BYTES<FORM, SLOT>;
  make_room(w, batch.lines.size() * LINE_BYTES);
  const Tails<SLOT>& tails = writing.tails;
  char* at = w.bytes.get() + w.size;
  Counter number = counter_at(batch.first_line);
  for (std::size_t i = 0; i < batch.lines.size(); ++i) {
    const std::size_t index = tail_index(batch.lines[i]);
    if (index != NOT_A_MATCH) {
      const LineFact& fact = facts[i];
      std::string_view rival;
      if (!fact.rival.empty()) {
        rival = rival_text<FORM>(w, fact.rival);
        // Room for a name beyond what every line was given.
        const auto used = static_cast<std::size_t>(at - w.bytes.get());
        w.size = used;
        make_room(w, (batch.lines.size() - i) * LINE_BYTES + rival.size());
        at = w.bytes.get() + used;
      }
      at = write_record<FORM, SLOT>(at, number, tails, index);
      const auto copy = [&at](std::string_view bytes) { at = put_bytes(at, bytes); };
      if constexpr (FORM == ExportForm::csv) {
        *at++ = ',';
        if (!fact.time.empty()) at = copy_time(at, fact.time);
        *at++ = ',';
        copy(rival);
        *at++ = '\n';
      } else {
        copy(JSON_DATE);
        if (!fact.time.empty()) {
          *at++ = '"';
          at = copy_time(at, fact.time);
          *at++ = '"';
        } else {
          copy("null");
        }
        copy(JSON_RIVAL);
        copy(fact.rival.empty() ? std::string_view("null") : rival);
        *at++ = '}';
      }
    }
    count_up(number);
  }
  w.size = static_cast<std::size_t>(at - w.bytes.get());
}

template <ExportForm FORM, std::size_t SLOT>
void write_batch(Writing<SLOT>& writing, std::size_t slot, const LineBatch& batch) {
  Written& w = writing.written[slot];
  make_room(w, batch.lines.size() * RECORD_BYTES<FORM, SLOT>);
  const Tails<SLOT>& tails = writing.tails;
  char* at = w.bytes.get() + w.size;
  Counter number = counter_at(batch.first_line);
  for (const LineFields& f : batch.lines) {
    const std::size_t index = tail_index(f);
    char* const record = at;
    at = write_record<FORM, SLOT>(at, number, tails, index);
    at = index == NOT_A_MATCH ? record : at;
    count_up(number);
  }
  w.size = static_cast<std::size_t>(at - w.bytes.get());
}

template <std::size_t SLOT>
bool write(Writing<SLOT>& writing, std::string_view piece) {
  if (!writing.write_failed && !writing.out(piece)) {
    writing.write_failed = true;
  }
  return !writing.write_failed;
}

template <ExportForm FORM, std::size_t SLOT>
bool send(Writing<SLOT>& writing, std::size_t slot) {
  Written& w = writing.written[slot];
  std::string_view piece(w.bytes.get(), w.size);
  w.size = 0;
  // The first record of a JSON array follows the "[" with no comma.
  if (writing.first && !piece.empty()) {
    if (FORM == ExportForm::json) piece.remove_prefix(1);
    writing.first = false;
  }
  // Once the output has failed, the rest of the log is not worth reading.
  return write(writing, piece);
}

// A chunk read twice goes out once: the other reading's records are not kept.
template <std::size_t SLOT>
void drop(Writing<SLOT>& writing, std::size_t slot) {
  writing.written[slot].size = 0;
}

template <ExportForm FORM, std::size_t SLOT>
LogStatus write_records(const ScoreFile& file, LogWindow window, ExportOutput out,
                        std::int64_t part_bytes, const ExportFacts& facts) {
  // Tails for every thread to share, and room for a batch on each, made before any reading.
  auto writing = std::make_unique<Writing<SLOT>>(out, facts);
  const bool dated = facts.dates != nullptr || facts.in_order != nullptr;
  make_tails(FORM, dated, writing->tails);
  if (facts.dates) {
    for (const std::string& name : facts.dates->rivals) {
      std::string text;
      if (FORM == ExportForm::csv) {
        append_csv_field(text, name);
      } else {
        append_json_string(text, name);
      }
      writing->longest_rival = std::max(writing->longest_rival, text.size());
      writing->rivals.push_back(std::move(text));
    }
  }
  const std::size_t room =
      RECORD_BYTES<FORM, SLOT> + (dated ? FACT_BYTES<FORM, SLOT> + writing->longest_rival : 0);
  for (Written& w : writing->written) {
    make_room(w, BATCH_LINES * room);
    w.rival.reserve(4 * RIVAL_NAME_MOST);
    w.rival_text.reserve(6 * 4 * RIVAL_NAME_MOST + 2);
  }
  if (!write(*writing, FORM == ExportForm::csv ? export_csv_start() : EXPORT_JSON_START)) {
    return EXPORT_CUT;
  }
  Writing<SLOT>& w = *writing;
  if (facts.choice) window = {std::nullopt, facts.choice->first, facts.choice->last};
  const bool nothing = facts.choice && facts.choice->count == 0;
  const auto deliver = [&w](std::size_t slot) { return send<FORM, SLOT>(w, slot); };
  const auto forget = [&w](std::size_t slot) { drop(w, slot); };
  const auto take_facts = [&w](std::size_t slot, const LineBatch& batch,
                               std::span<const LineFact> line_facts) {
    write_fact_batch<FORM, SLOT>(w, slot, batch, line_facts);
  };
  const LogStatus read = nothing ? LOG_OK
                         : facts.in_order
                             ? read_in_order_with_facts(file, window, *facts.in_order,
                                                        {take_facts, deliver, forget}, part_bytes)
                         : dated ? read_in_order(
                                       file, window,
                                       [&w](std::size_t slot, const LineBatch& batch) {
                                         write_dated_batch<FORM, SLOT>(w, slot, batch);
                                       },
                                       deliver, forget, part_bytes)
                                 : read_in_order(
                                       file, window,
                                       [&w](std::size_t slot, const LineBatch& batch) {
                                         write_batch<FORM, SLOT>(w, slot, batch);
                                       },
                                       deliver, forget, part_bytes);
  if (writing->write_failed) return EXPORT_CUT;
  if (!read) return read;
  if (FORM == ExportForm::json && !write(*writing, writing->first ? "]\n" : EXPORT_JSON_END)) {
    return EXPORT_CUT;
  }
  return LOG_OK;
}

}  // namespace

LogStatus export_log(const ScoreFile& file, LogWindow window, ExportForm form, ExportOutput out,
                     std::int64_t part_bytes, const ExportFacts& facts) {
  // A CSV record's tail is at most 40 bytes, a JSON one's 107.
  return form == ExportForm::csv
             ? write_records<ExportForm::csv, 48>(file, window, out, part_bytes, facts)
             : write_records<ExportForm::json, 112>(file, window, out, part_bytes, facts);
}
