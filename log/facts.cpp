// The facts file read and written: records found by plain splitting at line ends and tabs, a
// record appended in one write after a torn one is cut off, and records aligned to the log's lines
// by fingerprint in order.
#include "log/facts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <utility>

#include "log/file.h"
#include "log/log_encoding.h"
#include "log/log_scan.h"

std::string facts_path(std::string_view log_path) {
  const std::size_t name_at = log_path.find_last_of("/\\") + 1;  // npos + 1 is 0
  const std::size_t dot = log_path.rfind('.');
  // A dot that starts the name (".score") is no extension.
  const bool extension = dot != std::string_view::npos && dot > name_at;
  return std::string(extension ? log_path.substr(0, dot) : log_path) + ".meta.txt";
}

std::uint32_t line_fingerprint(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

namespace {

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar: the local time's offset is
// the local date and time read as if it were UTC, less the time itself, on every platform alike.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::string local_time_text(std::time_t when) {
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &when) != 0) return {};
#else
  if (!localtime_r(&when, &local)) return {};
#endif
  const std::int64_t as_utc =
      days_from_civil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) *
          86400 +
      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  const std::int64_t offset = as_utc - static_cast<std::int64_t>(when);
  const std::int64_t minutes = (offset < 0 ? -offset : offset) / 60;
  std::array<char, 48> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offset < 0 ? '-' : '+', static_cast<int>(minutes / 60),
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

namespace {

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "2026-12-25T16:45:03+09:00", by position.
bool is_time_text(std::string_view text) {
  constexpr std::string_view SHAPE = "dddd-dd-ddTdd:dd:dd+dd:dd";
  if (text.size() != SHAPE.size()) return false;
  for (std::size_t i = 0; i < SHAPE.size(); ++i) {
    const char want = SHAPE[i];
    const char c = text[i];
    if (want == 'd' ? !(c >= '0' && c <= '9') : want == '+' ? c != '+' && c != '-' : c != want) {
      return false;
    }
  }
  return true;
}

std::optional<FactRecord> parse_record(std::string_view line) {
  FactRecord record;
  const std::size_t tab1 = line.find('\t');
  if (tab1 == std::string_view::npos) return std::nullopt;
  const std::size_t tab2 = line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) return std::nullopt;
  const std::size_t tab3 = line.find('\t', tab2 + 1);
  const std::string_view number = line.substr(0, tab1);
  const std::string_view print = line.substr(tab1 + 1, tab2 - tab1 - 1);
  const std::string_view time = line.substr(
      tab2 + 1, tab3 == std::string_view::npos ? std::string_view::npos : tab3 - tab2 - 1);
  if (!all_digits(number) || number.size() > 18 || print.size() != 8 || !is_time_text(time)) {
    return std::nullopt;
  }
  std::from_chars(number.data(), number.data() + number.size(), record.line);
  const auto [end, error] =
      std::from_chars(print.data(), print.data() + print.size(), record.fingerprint, 16);
  if (record.line < 1 || error != std::errc{} || end != print.data() + print.size()) {
    return std::nullopt;
  }
  record.time = time;
  if (tab3 != std::string_view::npos) record.fields = line.substr(tab3 + 1);
  return record;
}

}  // namespace

FactsRead parse_facts(std::string_view bytes) {
  FactsRead read;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      read.torn = true;
      break;
    }
    std::string_view line = bytes.substr(0, lf);
    bytes.remove_prefix(lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    if (std::optional<FactRecord> record = parse_record(line)) {
      read.records.push_back(std::move(*record));
    } else {
      ++read.not_understood;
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

}  // namespace

LogStatus read_facts(const std::string& path, FactsRead& read) {
  read = {};
  OpenFacts facts;
  // Read through the same refusal of links as writing, so that the dates shown are the ones
  // the program would keep; opened for reading alone where the folder is read-only.
  const LogResult<FileAccess> access = file_open_beside(path.c_str(), false, facts.handle);
  if (access.value == FileAccess::missing) {
    return access ? LOG_OK : LogStatus{LogFailure::refused, access.status.system_error};
  }
  const LogResult<std::int64_t> size = file_size(facts.handle);
  if (!size) return size.status;
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  if (const LogStatus got = file_read_exactly(facts.handle, 0, {bytes.data(), bytes.size()});
      !got) {
    return got;
  }
  read = parse_facts(bytes);
  return LOG_OK;
}

LogStatus append_fact(const std::string& path, const FactRecord& record) {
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
  bytes += format_fact(record);
  LogStatus status = file_append(facts.handle, bytes);
  if (status) status = file_sync(facts.handle);
  if (!status) {
    file_truncate(facts.handle, *end);
    file_sync(facts.handle);
  }
  return status;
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

LogStatus log_fingerprints(const ScoreFile& file, std::vector<std::uint32_t>& fingerprints) {
  fingerprints.clear();
  if (!file.present) return LOG_OK;
  LogScan scan;
  if (const LogStatus scanned = scan_log(file, scan); !scanned) return scanned;
  fingerprints.reserve(static_cast<std::size_t>(scan.line_ends) + 1);
  std::unique_ptr<char[]> storage;
  char* block = page_aligned_buffer(storage, READ_BLOCK_SIZE);
  std::string line;  // the line so far, when a block ends inside it
  bool line_open = false;
  const auto end_line = [&](std::string_view whole) {
    if (whole.ends_with('\r')) whole.remove_suffix(1);
    // A byte order mark before the first line is no part of it, as recording never writes it.
    if (fingerprints.empty() && whole.starts_with(UTF8_BOM)) whole.remove_prefix(UTF8_BOM.size());
    fingerprints.push_back(line_fingerprint(whole));
  };
  std::int64_t at = 0;
  while (at < scan.readable_end) {
    const std::int64_t want = std::min<std::int64_t>(READ_BLOCK_SIZE, scan.readable_end - at);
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

std::vector<std::optional<std::size_t>> align_facts(std::span<const std::uint32_t> fingerprints,
                                                    std::span<const FactRecord> records) {
  std::vector<std::optional<std::size_t>> dating(fingerprints.size());
  const auto key = [](const FactRecord& r) {
    return (static_cast<std::uint64_t>(r.line) << 32) | r.fingerprint;
  };
  std::unordered_map<std::uint64_t, std::size_t> last;
  last.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) last[key(records[i])] = i;
  // The lines by fingerprint, made only when a record is not found at its own position.
  std::vector<std::pair<std::uint32_t, std::size_t>> by_print;
  std::size_t next = 0;  // the first line no record has passed
  for (std::size_t i = 0; i < records.size(); ++i) {
    const FactRecord& record = records[i];
    if (last[key(record)] != i) continue;
    const std::size_t hint = static_cast<std::size_t>(record.line - 1);
    std::optional<std::size_t> line;
    if (hint >= next && hint < fingerprints.size() && fingerprints[hint] == record.fingerprint) {
      line = hint;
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

std::string aligned_facts(std::span<const FactRecord> records,
                          std::span<const std::optional<std::size_t>> dating) {
  std::string out(FACTS_HEADER);
  for (std::size_t n = 0; n < dating.size(); ++n) {
    if (!dating[n]) continue;
    FactRecord record = records[*dating[n]];
    record.line = static_cast<std::int64_t>(n) + 1;
    out += format_fact(record);
  }
  return out;
}
