// The facts file read and written: records found by plain splitting at line ends and tabs, a
// record appended in one write after a torn one is cut off, and records aligned to the log's lines
// by fingerprint in order.
#include "log/facts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/number.h"
#include "base/utf8.h"
#include "log/file.h"
#include "log/log_encoding.h"
#include "log/log_scan.h"
#include "log/text_mode.h"

std::string path_beside_log(std::string_view log_path, std::string_view suffix) {
  const std::size_t name_at = log_path.find_last_of("/\\") + 1;  // npos + 1 is 0
  const std::size_t dot = log_path.rfind('.');
  // A dot that starts the name (".score") is no extension.
  const bool extension = dot != std::string_view::npos && dot > name_at;
  return std::string(extension ? log_path.substr(0, dot) : log_path) + std::string(suffix);
}

std::string facts_path(std::string_view log_path) { return path_beside_log(log_path, ".meta.txt"); }

RivalNameFault rival_name_fault(std::string_view name) {
  if (name.empty()) return RivalNameFault::empty;
  switch (written_text_fault(name, RIVAL_NAME_MOST, false)) {
    case WrittenTextFault::none:
      break;
    case WrittenTextFault::not_utf8:
      return RivalNameFault::not_utf8;
    case WrittenTextFault::too_long:
      return RivalNameFault::too_long;
    case WrittenTextFault::control:
      return RivalNameFault::control;
  }
  constexpr std::string_view IDEOGRAPHIC_SPACE = "\xe3\x80\x80";
  for (const auto edge : {name.substr(0, 1), name.substr(name.size() - 1)}) {
    if (edge == " ") return RivalNameFault::edge_space;
  }
  if (name.starts_with(IDEOGRAPHIC_SPACE) || name.ends_with(IDEOGRAPHIC_SPACE)) {
    return RivalNameFault::edge_space;
  }
  return RivalNameFault::none;
}

std::vector<std::string> rivals_named(std::span<const FactRecord> records) {
  std::vector<std::string> names;
  std::unordered_set<std::string_view> seen;
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const std::string_view name = fact_rival(it->fields);
    if (!name.empty() && seen.insert(name).second) names.emplace_back(name);
  }
  return names;
}

std::uint32_t line_fingerprint(std::string_view bytes) {
  std::uint32_t hash = FINGERPRINT_BASIS;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= FINGERPRINT_PRIME;
  }
  return hash;
}

// Whole lines hashed four at a time: each hash waits on its own line's bytes alone, so four
// chains of multiplies run side by side where one would wait on each multiply in turn. Lines as
// recording writes them are all of a length, so the four rarely part before their ends.
void append_line_fingerprints(std::span<const std::string_view> lines,
                              std::vector<std::uint32_t>& prints) {
  constexpr std::uint32_t BASIS = FINGERPRINT_BASIS;
  constexpr std::uint32_t PRIME = FINGERPRINT_PRIME;
  std::size_t i = 0;
  for (; i + 4 <= lines.size(); i += 4) {
    const std::string_view a = lines[i], b = lines[i + 1], c = lines[i + 2], d = lines[i + 3];
    std::uint32_t ha = BASIS, hb = BASIS, hc = BASIS, hd = BASIS;
    const std::size_t common = std::min({a.size(), b.size(), c.size(), d.size()});
    for (std::size_t k = 0; k < common; ++k) {
      ha = (ha ^ static_cast<unsigned char>(a[k])) * PRIME;
      hb = (hb ^ static_cast<unsigned char>(b[k])) * PRIME;
      hc = (hc ^ static_cast<unsigned char>(c[k])) * PRIME;
      hd = (hd ^ static_cast<unsigned char>(d[k])) * PRIME;
    }
    for (std::size_t k = common; k < a.size(); ++k)
      ha = (ha ^ static_cast<unsigned char>(a[k])) * PRIME;
    for (std::size_t k = common; k < b.size(); ++k)
      hb = (hb ^ static_cast<unsigned char>(b[k])) * PRIME;
    for (std::size_t k = common; k < c.size(); ++k)
      hc = (hc ^ static_cast<unsigned char>(c[k])) * PRIME;
    for (std::size_t k = common; k < d.size(); ++k)
      hd = (hd ^ static_cast<unsigned char>(d[k])) * PRIME;
    prints.insert(prints.end(), {ha, hb, hc, hd});
  }
  for (; i < lines.size(); ++i) prints.push_back(line_fingerprint(lines[i]));
}

std::string local_time_text(std::time_t when) {
  const std::optional<LocalClock> clock = local_clock(when);
  if (!clock) return {};
  return fact_time_text(
      {static_cast<std::int64_t>(when), static_cast<std::int32_t>(clock->offset)});
}

namespace {

// The digits of `text` from `at` on, `count` of them, as a number; -1 where one is no digit.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<FactTime> parse_fact_time(std::string_view text) {
  FactDayCache none;
  return parse_fact_time(text, none);
}

std::optional<FactTime> parse_fact_time(std::string_view text, FactDayCache& cache) {
  // 2026-12-25T16:45:03+09:00
  // 0    5  8  11 14 17 20 23
  if (text.size() != 25 || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      (text[19] != '+' && text[19] != '-') || text[22] != ':') {
    return std::nullopt;
  }
  if (!cache.known || std::memcmp(text.data(), cache.text.data(), cache.text.size()) != 0) {
    if (text[4] != '-' || text[7] != '-') return std::nullopt;
    const int year = digits_at(text, 0, 4);
    const int month = digits_at(text, 5, 2);
    const int day = digits_at(text, 8, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) {
      return std::nullopt;
    }
    std::memcpy(cache.text.data(), text.data(), cache.text.size());
    cache.days = days_from_civil({year, month, day});
    cache.known = true;
  }
  const int hour = digits_at(text, 11, 2);
  const int minute = digits_at(text, 14, 2);
  const int second = digits_at(text, 17, 2);
  const int offset_hours = digits_at(text, 20, 2);
  const int offset_minutes = digits_at(text, 23, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      offset_hours < 0 || offset_hours > 23 || offset_minutes < 0 || offset_minutes > 59) {
    return std::nullopt;
  }
  const std::int32_t offset =
      (text[19] == '-' ? -1 : 1) * (offset_hours * 3600 + offset_minutes * 60);
  const std::int64_t shown = cache.days * 86400 + hour * 3600 + minute * 60 + second;
  return FactTime{shown - offset, offset};
}

std::string fact_time_text(FactTime time) {
  const std::int64_t shown = time.at + time.offset;
  const std::int64_t days = (shown >= 0 ? shown : shown - 86399) / 86400;
  const std::int64_t seconds = shown - days * 86400;
  const CivilDate date = civil_from_days(days);
  const std::int64_t minutes = (time.offset < 0 ? -time.offset : time.offset) / 60;
  std::array<char, 48> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", date.year,
                date.month, date.day, static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                time.offset < 0 ? '-' : '+', static_cast<int>(minutes / 60),
                static_cast<int>(minutes % 60));
  return text.data();
}

std::string format_fact(const FactRecord& record) {
  std::array<char, 40> head{};
  std::snprintf(head.data(), head.size(), "%lld\t%08x\t", static_cast<long long>(record.line),
                static_cast<unsigned>(record.fingerprint));
  std::string line = head.data();
  line += record.time;
  if (!record.fields.empty()) {
    line += '\t';
    line += record.fields;
  }
  line += '\n';
  return line;
}

FactLine read_fact_line(std::string_view line) {
  FactDayCache none;
  return read_fact_line(line, none);
}

FactLine read_fact_line(std::string_view line, FactDayCache& cache) {
  FactLine read;
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.empty() || line.starts_with('#')) return read;
  read.kind = FactLineKind::not_understood;
  if (line.starts_with(SESSION_MARK)) {
    read.time_text = line.substr(SESSION_MARK.size());
    if (const std::optional<FactTime> time = parse_fact_time(read.time_text, cache)) {
      read.kind = FactLineKind::session;
      read.time = *time;
    }
    return read;
  }
  const std::size_t tab1 = line.find('\t');
  if (tab1 == std::string_view::npos) return read;
  const std::size_t tab2 = line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) return read;
  const std::size_t tab3 = line.find('\t', tab2 + 1);
  const std::string_view number = line.substr(0, tab1);
  const std::string_view print = line.substr(tab1 + 1, tab2 - tab1 - 1);
  const std::string_view time = line.substr(
      tab2 + 1, tab3 == std::string_view::npos ? std::string_view::npos : tab3 - tab2 - 1);
  // Eighteen digits at most, leading zeros counted: always within a line number's type.
  const ReadNumber position = read_number(number, 1, static_cast<std::uint64_t>(INT64_MAX));
  if (!position || number.size() > 18 || print.size() != 8) return read;
  const std::optional<FactTime> parsed = parse_fact_time(time, cache);
  if (!parsed) return read;
  std::uint32_t fingerprint = 0;
  const auto [end, error] =
      std::from_chars(print.data(), print.data() + print.size(), fingerprint, 16);
  if (error != std::errc{} || end != print.data() + print.size()) return read;
  read.kind = FactLineKind::record;
  read.line = static_cast<std::int64_t>(position.value);
  read.fingerprint = fingerprint;
  read.time = *parsed;
  read.time_text = time;
  if (tab3 != std::string_view::npos) read.fields = line.substr(tab3 + 1);
  return read;
}

namespace {

// A record in the program's own layout is read eight bytes at a time: its number, its
// fingerprint and the time of day each by a few operations on one word, the day and the offset
// compared with the ones read before.
constexpr std::uint64_t BYTES_OF(char c) {
  return 0x0101010101010101u * static_cast<unsigned char>(c);
}
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;
constexpr std::uint64_t LOW_SEVEN = 0x7F7F7F7F7F7F7F7Fu;
constexpr std::uint64_t HIGH_NIBBLES = 0xF0F0F0F0F0F0F0F0u;
constexpr std::uint64_t LOW_NIBBLES = 0x0F0F0F0F0F0F0F0Fu;

std::uint64_t word_at(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The high bit of each byte of `word` that is not zero.
std::uint64_t nonzero_bytes(std::uint64_t word) {
  return (((word & LOW_SEVEN) + LOW_SEVEN) | word) & HIGH_BITS;
}

// The high bit of each byte of `word` that is no ASCII digit. A digit's high nibble is 3, and
// stays 3 with 6 added; the carry out of a byte above 0xF9 reaches only bytes behind one that is
// no digit.
std::uint64_t not_digits(std::uint64_t word) {
  const std::uint64_t threes = BYTES_OF('0');
  return nonzero_bytes(((word & HIGH_NIBBLES) ^ threes) |
                       (((word + BYTES_OF('\x06')) & HIGH_NIBBLES) ^ threes));
}

// The number written by the `count` digits (1 to 8) at the start of `word`.
std::uint64_t digits_value(std::uint64_t word, std::size_t count) {
  // The digits moved to the top, behind leading zeros; then pairs, fours and eights summed.
  std::uint64_t v = (word - BYTES_OF('0')) << (8 * (8 - count));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
  return (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
}

// Eight hex digits of either case as the number they write, as from_chars reads them; none
// where one is no hex digit.
std::optional<std::uint32_t> hex_value(std::uint64_t word) {
  const std::uint64_t digit = ~not_digits(word) & HIGH_BITS;
  const std::uint64_t lower = word | BYTES_OF('\x20');
  // 'a' to 'f' once folded: a high nibble of 6 and a low one of 1 to 6.
  const std::uint64_t low = lower & LOW_NIBBLES;
  const std::uint64_t letter = ~nonzero_bytes((lower & HIGH_NIBBLES) ^ BYTES_OF('\x60')) &
                               (low + BYTES_OF('\x7f')) & ~(low + BYTES_OF('\x79')) & HIGH_BITS;
  if ((digit | letter) != HIGH_BITS) return std::nullopt;
  std::uint64_t v = (word & LOW_NIBBLES) + (letter >> 7) * 9;
  v = ((v << 4) | (v >> 8)) & 0x00FF00FF00FF00FFu;
  v = ((v << 8) | (v >> 16)) & 0x0000FFFF0000FFFFu;
  return static_cast<std::uint32_t>(((v << 16) | (v >> 32)) & 0xFFFFFFFFu);
}

// The time at `text` (25 bytes), by the day and offset read before where they are the same.
std::optional<FactTime> written_time(const char* text, FactDayCache& cache) {
  constexpr std::size_t OFFSET_AT = 19;
  const std::string_view whole(text, 25);
  if (!cache.known || !cache.offset_known ||
      std::memcmp(text, cache.text.data(), cache.text.size()) != 0 ||
      std::memcmp(text + OFFSET_AT, cache.offset_text.data(), cache.offset_text.size()) != 0) {
    const std::optional<FactTime> time = parse_fact_time(whole, cache);
    if (time) {
      std::memcpy(cache.offset_text.data(), text + OFFSET_AT, cache.offset_text.size());
      cache.offset = time->offset;
      cache.offset_known = true;
    }
    return time;
  }
  // 16:45:03 behind the T, its colons read as zeros.
  constexpr std::uint64_t COLONS = 0x0000FF0000FF0000u;
  const std::uint64_t clock = word_at(text + 11);
  if (text[10] != 'T' || (clock & COLONS) != (BYTES_OF(':') & COLONS)) return std::nullopt;
  const std::uint64_t digits = (clock & ~COLONS) | (BYTES_OF('0') & COLONS);
  if (not_digits(digits) != 0) return std::nullopt;
  const std::uint64_t d = digits - BYTES_OF('0');
  const auto at = [d](int byte) { return static_cast<int>((d >> (8 * byte)) & 0xFF); };
  const int hour = at(0) * 10 + at(1);
  const int minute = at(3) * 10 + at(4);
  const int second = at(6) * 10 + at(7);
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::int64_t shown = cache.days * 86400 + hour * 3600 + minute * 60 + second;
  return FactTime{shown - cache.offset, cache.offset};
}

}  // namespace

std::size_t read_written_fact(std::string_view bytes, FactDayCache& cache, FactLine& read) {
  // 1234567<TAB>0123abcd<TAB>2026-12-25T16:45:03+09:00, then LF, CR LF, or a tab and the fields;
  // read here up to eight digits of the number, with room behind it for every word read.
  constexpr std::size_t PRINT_DIGITS = 8;
  constexpr std::size_t TIME_SIZE = 25;
  constexpr std::size_t ROOM = 8 + 1 + PRINT_DIGITS + 1 + TIME_SIZE + 2;
  if constexpr (std::endian::native != std::endian::little) return 0;
  const char* const p = bytes.data();
  const std::size_t size = bytes.size();
  if (size < ROOM) return 0;
  const std::uint64_t head = word_at(p);
  const std::uint64_t ends = not_digits(head);
  const std::size_t digits = ends == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(ends)) / 8;
  if (digits == 0 || p[digits] != '\t') return 0;
  const auto position = static_cast<std::int64_t>(digits_value(head, digits));
  const std::size_t time_at = digits + 1 + PRINT_DIGITS + 1;
  const std::size_t after = time_at + TIME_SIZE;
  if (position < 1 || p[time_at - 1] != '\t') return 0;
  const std::optional<std::uint32_t> fingerprint = hex_value(word_at(p + digits + 1));
  if (!fingerprint) return 0;
  std::size_t taken = 0;
  std::string_view fields;
  if (p[after] == '\n') {
    taken = after + 1;
  } else if (p[after] == '\r') {
    if (p[after + 1] != '\n') return 0;
    taken = after + 2;
  } else if (p[after] == '\t') {
    const char* const end = find_line_end(p + after, p + size);
    if (!end) return 0;
    taken = static_cast<std::size_t>(end - p) + 1;
    fields = {p + after + 1, static_cast<std::size_t>(end - (p + after + 1))};
    if (fields.ends_with('\r')) fields.remove_suffix(1);
  } else {
    return 0;
  }
  const std::optional<FactTime> time = written_time(p + time_at, cache);
  if (!time) return 0;
  read = {FactLineKind::record, position, *fingerprint, *time, {p + time_at, TIME_SIZE}, fields};
  return taken;
}

std::string_view fact_rival(std::string_view fields) {
  constexpr std::string_view KEY = "vs=";
  while (!fields.empty()) {
    const std::size_t tab = fields.find('\t');
    const std::string_view field = fields.substr(0, tab);
    if (field.starts_with(KEY)) return field.substr(KEY.size());
    if (tab == std::string_view::npos) break;
    fields.remove_prefix(tab + 1);
  }
  return {};
}

FactsRead parse_facts(std::string_view bytes) {
  FactsRead read;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      read.torn = true;
      break;
    }
    const FactLine line = read_fact_line(bytes.substr(0, lf));
    bytes.remove_prefix(lf + 1);
    switch (line.kind) {
      case FactLineKind::blank:
        break;
      case FactLineKind::record:
        read.records.push_back(
            {line.line, line.fingerprint, std::string(line.time_text), std::string(line.fields)});
        break;
      case FactLineKind::session:
        read.sessions.push_back({std::string(line.time_text), read.records.size()});
        break;
      case FactLineKind::not_understood:
        ++read.not_understood;
        break;
    }
  }
  return read;
}

namespace {

// The facts file open for a step, closed at the end of it.
struct OpenFacts {
  FileHandle handle;
  ~OpenFacts() { file_close(handle); }
};

// Opens the facts file; none (a done status, handle closed) when it is missing and not to be made.
LogStatus open_facts(const std::string& path, bool create, OpenFacts& facts) {
  const LogResult<FileAccess> access = file_open_beside(path.c_str(), create, facts.handle);
  switch (access.value) {
    case FileAccess::read_write:
    case FileAccess::missing:
      return access ? LOG_OK : LogStatus{LogFailure::refused, access.status.system_error};
    case FileAccess::read_only:
      file_close(facts.handle);
      return {LogFailure::open, access.status.system_error};
  }
  return {LogFailure::open, 0};
}

// Just behind the last line end before `end`, 0 when there is none: where a torn last record
// starts, or with `end` there, where the last whole record does.
LogResult<std::int64_t> line_start_before(FileHandle file, std::int64_t end) {
  std::array<char, 4096> block;
  while (end > 0) {
    const std::int64_t from = std::max<std::int64_t>(0, end - std::ssize(block));
    const std::int64_t size = end - from;
    const LogStatus read =
        file_read_exactly(file, from, {block.data(), static_cast<std::size_t>(size)});
    if (!read) return {0, read};
    const std::string_view bytes(block.data(), static_cast<std::size_t>(size));
    if (const std::size_t lf = bytes.rfind('\n'); lf != std::string_view::npos) {
      return {from + static_cast<std::int64_t>(lf) + 1, LOG_OK};
    }
    end = from;
  }
  return {0, LOG_OK};
}

// Where the whole records end: the size, or where a torn last record starts.
LogResult<std::int64_t> whole_end(FileHandle file, std::int64_t size) {
  char last = '\n';
  if (size > 0) {
    if (const LogStatus read = file_read_exactly(file, size - 1, {&last, 1}); !read)
      return {0, read};
  }
  return last == '\n' ? LogResult<std::int64_t>{size, LOG_OK} : line_start_before(file, size);
}

// The whole facts file, for what reads it all.
LogResult<std::string> read_whole(FileHandle file) {
  const LogResult<std::int64_t> size = file_size(file);
  if (!size) return {{}, size.status};
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  const LogStatus got = file_read_exactly(file, 0, {bytes.data(), bytes.size()});
  return {got ? std::move(bytes) : std::string(), got};
}

}  // namespace

LogStatus read_file_beside(const std::string& path, std::string& bytes) {
  bytes.clear();
  OpenFacts file;
  // Read through the same refusal of links as writing, so that what is shown is what the
  // program would keep; opened for reading alone where the folder is read-only.
  const LogResult<FileAccess> access = file_open_beside(path.c_str(), false, file.handle);
  if (access.value == FileAccess::missing) {
    return access ? LOG_OK : LogStatus{LogFailure::refused, access.status.system_error};
  }
  const LogResult<std::string> whole = read_whole(file.handle);
  if (!whole) return whole.status;
  bytes = std::move(whole.value);
  return LOG_OK;
}

LogStatus read_facts(const std::string& path, FactsRead& read) {
  read = {};
  std::string bytes;
  if (const LogStatus status = read_file_beside(path, bytes); !status) return status;
  read = parse_facts(bytes);
  return LOG_OK;
}

namespace {

// Appends one line of the facts file, the first line before it in a file that has none, after
// cutting a torn last line off; cut back to what it held when the append or its sync fails.
LogStatus append_facts_line(const std::string& path, std::string_view line) {
  OpenFacts facts;
  if (const LogStatus opened = open_facts(path, true, facts); !opened) return opened;
  const LogResult<std::int64_t> size = file_size(facts.handle);
  if (!size) return size.status;
  const LogResult<std::int64_t> end = whole_end(facts.handle, *size);
  if (!end) return end.status;
  // What reading ignored goes: a record torn by a crash would otherwise run into this one.
  if (*end < *size) {
    if (const LogStatus cut = file_truncate(facts.handle, *end); !cut) return cut;
  }
  std::string bytes = *end == 0 ? std::string(FACTS_HEADER) : std::string();
  bytes += line;
  LogStatus status = file_append(facts.handle, bytes);
  if (status) status = file_sync(facts.handle);
  if (!status) {
    file_truncate(facts.handle, *end);
    file_sync(facts.handle);
  }
  return status;
}

// The log's lock for a change of the facts file alone; `failure` says why it is not held.
bool lock_for_facts(ScoreFile& log, const LockWait& wait, LogStatus& failure) {
  const LogResult<Locked> locked = lock_at_path(log, wait);
  if (locked && *locked == Locked::yes) return true;
  failure = locked ? LogStatus{LogFailure::lock, 0} : locked.status;
  return false;
}

}  // namespace

LogStatus append_fact(const std::string& path, const FactRecord& record) {
  return append_facts_line(path, format_fact(record));
}

LogStatus append_session_mark(ScoreFile& log, std::time_t when, const LockWait& wait) {
  const std::string time = local_time_text(when);
  if (time.empty()) return {LogFailure::write, 0};
  LogStatus status;
  if (!lock_for_facts(log, wait, status)) return status;
  status = append_facts_line(facts_path(log.path), std::string(SESSION_MARK) + time + "\n");
  file_unlock(log.handle);
  return status;
}

LogResult<DroppedMark> drop_last_session_mark(ScoreFile& log, const LockWait& wait) {
  LogResult<DroppedMark> result;
  if (!lock_for_facts(log, wait, result.status)) return result;
  const std::string path = facts_path(log.path);
  result.status = [&]() -> LogStatus {
    OpenFacts facts;
    if (const LogStatus opened = open_facts(path, false, facts); !opened) return opened;
    if (facts.handle.fd < 0) return LOG_OK;
    LogResult<std::string> whole = read_whole(facts.handle);
    if (!whole) return whole.status;
    std::string& bytes = whole.value;
    // The last whole line that is a mark, and whether only lines that are none follow it.
    std::size_t mark_at = std::string_view::npos;
    std::size_t mark_end = 0;
    bool last = false;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t lf = bytes.find('\n', at);
      if (lf == std::string::npos) break;
      const FactLine line = read_fact_line({bytes.data() + at, lf - at});
      if (line.kind == FactLineKind::session) {
        mark_at = at;
        mark_end = lf + 1;
        result.value.time = line.time_text;
        last = true;
      } else if (line.kind != FactLineKind::blank) {
        last = false;
      }
      at = lf + 1;
    }
    if (mark_at == std::string_view::npos) {
      result.value.time.clear();
      return LOG_OK;
    }
    result.value.dropped = true;
    if (last) {
      const LogStatus cut = file_truncate(facts.handle, static_cast<std::int64_t>(mark_at));
      return cut ? file_sync(facts.handle) : cut;
    }
    bytes.erase(mark_at, mark_end - mark_at);
    return replace_file(path.c_str(), ReplaceRule::regular_only, bytes);
  }();
  if (!result.status) result.value.dropped = false;
  file_unlock(log.handle);
  return result;
}

LogStatus drop_last_fact(const std::string& path, std::uint32_t fingerprint) {
  OpenFacts facts;
  if (const LogStatus opened = open_facts(path, false, facts); !opened) return opened;
  if (facts.handle.fd < 0) return LOG_OK;
  const LogResult<std::int64_t> size = file_size(facts.handle);
  if (!size) return size.status;
  const LogResult<std::int64_t> end = whole_end(facts.handle, *size);
  if (!end) return end.status;
  const LogResult<std::int64_t> start =
      *end > 0 ? line_start_before(facts.handle, *end - 1) : LogResult<std::int64_t>{0, LOG_OK};
  if (!start) return start.status;
  std::string last(static_cast<std::size_t>(*end - *start), '\0');
  if (const LogStatus got = file_read_exactly(facts.handle, *start, {last.data(), last.size()});
      !got) {
    return got;
  }
  const FactsRead read = parse_facts(last);
  if (read.records.size() != 1 || read.records.front().fingerprint != fingerprint) return LOG_OK;
  if (const LogStatus cut = file_truncate(facts.handle, *start); !cut) return cut;
  return file_sync(facts.handle);
}

LogStatus fingerprints_between(const ScoreFile& file, std::int64_t from, std::int64_t to,
                               std::vector<std::uint32_t>& fingerprints) {
  std::unique_ptr<char[]> storage;
  char* block = page_aligned_buffer(storage, READ_BLOCK_SIZE);
  std::string line;  // the line so far, when a block ends inside it
  bool line_open = false;
  bool first = from == 0;
  const auto end_line = [&](std::string_view whole) {
    if (whole.ends_with('\r')) whole.remove_suffix(1);
    // A byte order mark before the first line is no part of it, as recording never writes it.
    if (first && whole.starts_with(UTF8_BOM)) whole.remove_prefix(UTF8_BOM.size());
    first = false;
    fingerprints.push_back(line_fingerprint(whole));
  };
  std::int64_t at = from;
  while (at < to) {
    const std::int64_t want = std::min<std::int64_t>(READ_BLOCK_SIZE, to - at);
    const LogResult<std::int64_t> read =
        file_read_at(file.handle, at, {block, static_cast<std::size_t>(want)});
    if (!read) return read.status;
    const std::int64_t got = *read;
    if (got == 0) return {LogFailure::read, 0};
    std::string_view bytes(block, static_cast<std::size_t>(got));
    at += got;
    for (std::size_t lf; (lf = bytes.find('\n')) != std::string_view::npos;) {
      if (line_open) {
        line.append(bytes.substr(0, lf));
        end_line(line);
        line.clear();
        line_open = false;
      } else {
        end_line(bytes.substr(0, lf));
      }
      bytes.remove_prefix(lf + 1);
    }
    if (!bytes.empty()) {
      line.append(bytes);
      line_open = true;
    }
  }
  // A last line without its line end is a line all the same, as every reader counts it.
  if (line_open) end_line(line);
  return LOG_OK;
}

LogStatus log_fingerprints(const ScoreFile& file, std::vector<std::uint32_t>& fingerprints) {
  fingerprints.clear();
  if (!file.present) return LOG_OK;
  LogScan scan;
  if (const LogStatus scanned = scan_log(file, scan); !scanned) return scanned;
  fingerprints.reserve(static_cast<std::size_t>(scan.line_ends) + 1);
  return fingerprints_between(file, 0, scan.readable_end, fingerprints);
}

std::vector<std::optional<std::size_t>> align_fact_keys(std::span<const std::uint32_t> fingerprints,
                                                        std::span<const FactKey> records) {
  std::vector<std::optional<std::size_t>> dating(fingerprints.size());
  const auto key = [](const FactKey& r) {
    return (static_cast<std::uint64_t>(r.line) << 32) | r.fingerprint;
  };
  std::unordered_map<std::uint64_t, std::size_t> last;
  last.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) last[key(records[i])] = i;
  // The lines by fingerprint, made only when a record is not found at its own position.
  std::vector<std::pair<std::uint32_t, std::size_t>> by_print;
  constexpr int LINEAR_SEARCHES = 16;
  int linear_searches = 0;
  std::size_t next = 0;  // the first line no record has passed
  for (std::size_t i = 0; i < records.size(); ++i) {
    const FactKey& record = records[i];
    if (last[key(record)] != i) continue;
    const std::size_t hint = static_cast<std::size_t>(record.line - 1);
    std::optional<std::size_t> line;
    if (hint >= next && hint < fingerprints.size() && fingerprints[hint] == record.fingerprint) {
      line = hint;
    } else if (by_print.empty() && linear_searches < LINEAR_SEARCHES) {
      // A few records out of place are looked for line by line: sorting a million lines'
      // fingerprints would cost more than all of them.
      ++linear_searches;
      const auto from =
          fingerprints.begin() + static_cast<std::ptrdiff_t>(std::min(next, fingerprints.size()));
      const auto found = std::find(from, fingerprints.end(), record.fingerprint);
      if (found != fingerprints.end())
        line = static_cast<std::size_t>(found - fingerprints.begin());
    } else {
      if (by_print.empty() && !fingerprints.empty()) {
        by_print.reserve(fingerprints.size());
        for (std::size_t n = 0; n < fingerprints.size(); ++n)
          by_print.emplace_back(fingerprints[n], n);
        std::sort(by_print.begin(), by_print.end());
      }
      const auto found =
          std::lower_bound(by_print.begin(), by_print.end(), std::pair(record.fingerprint, next));
      if (found != by_print.end() && found->first == record.fingerprint) line = found->second;
    }
    if (!line) continue;
    dating[*line] = i;
    next = *line + 1;
  }
  return dating;
}

std::vector<std::optional<std::size_t>> align_facts(std::span<const std::uint32_t> fingerprints,
                                                    std::span<const FactRecord> records) {
  std::vector<FactKey> keys;
  keys.reserve(records.size());
  for (const FactRecord& record : records) keys.push_back({record.line, record.fingerprint});
  return align_fact_keys(fingerprints, keys);
}

std::string aligned_facts(const FactsRead& facts,
                          std::span<const std::optional<std::size_t>> dating) {
  // The records by the line they date, for the marks to be put behind the one they followed.
  std::vector<std::int64_t> line_of(facts.records.size(), 0);
  for (std::size_t n = 0; n < dating.size(); ++n) {
    if (dating[n]) line_of[*dating[n]] = static_cast<std::int64_t>(n) + 1;
  }
  // Each mark goes behind the last line dated by a record before it in the file.
  std::vector<std::pair<std::int64_t, std::size_t>> marks;
  std::int64_t behind = 0;
  std::size_t records_seen = 0;
  for (std::size_t m = 0; m < facts.sessions.size(); ++m) {
    for (; records_seen < facts.sessions[m].after; ++records_seen) {
      behind = std::max(behind, line_of[records_seen]);
    }
    marks.emplace_back(behind, m);
  }
  std::string out(FACTS_HEADER);
  std::size_t next_mark = 0;
  const auto marks_behind = [&](std::int64_t line) {
    for (; next_mark < marks.size() && marks[next_mark].first <= line; ++next_mark) {
      out += SESSION_MARK;
      out += facts.sessions[marks[next_mark].second].time;
      out += '\n';
    }
  };
  marks_behind(0);
  for (std::size_t n = 0; n < dating.size(); ++n) {
    if (!dating[n]) continue;
    FactRecord record = facts.records[*dating[n]];
    record.line = static_cast<std::int64_t>(n) + 1;
    out += format_fact(record);
    marks_behind(record.line);
  }
  marks_behind(INT64_MAX);
  return out;
}
