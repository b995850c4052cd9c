#include "log/score_reader.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "log/text_mode.h"

namespace {

constexpr std::size_t BLOCK_SIZE = 64 * 1024;

bool refill(LineReader& r) {
  r.begin = r.end = 0;
  if (r.last_block) return false;
  const std::int64_t n = file_read_at(r.file->handle, r.next_offset, {r.block.get(), BLOCK_SIZE});
  if (n <= 0) {
    r.last_block = true;
    return false;
  }
  r.next_offset += n;
  r.end = readable_length({r.block.get(), static_cast<std::size_t>(n)});
  if (r.end < static_cast<std::size_t>(n)) r.last_block = true;
  return true;
}

std::string_view in_text_mode(std::span<char> raw) {
  return {raw.data(), drop_carriage_returns(raw)};
}

}  // namespace

void start_reading(LineReader& reader, const ScoreFile& file) {
  reader.file = &file;
  if (!reader.block) reader.block = std::make_unique_for_overwrite<char[]>(BLOCK_SIZE);
  reader.next_offset = 0;
  reader.begin = reader.end = 0;
  reader.last_block = false;
  reader.carry.clear();
}

bool read_line(LineReader& r, std::string_view& line) {
  r.carry.clear();
  for (;;) {
    if (r.begin == r.end && !refill(r)) {
      // A tail of nothing but CR bytes reads as nothing at all.
      line = in_text_mode(r.carry);
      return !line.empty();
    }
    char* start = r.block.get() + r.begin;
    const std::size_t available = r.end - r.begin;
    auto* lf = static_cast<char*>(std::memchr(start, LF, available));
    if (!lf) {
      r.carry.append(start, available);
      r.begin = r.end;
      continue;
    }
    const std::size_t length = static_cast<std::size_t>(lf - start) + 1;
    r.begin += length;
    if (r.carry.empty()) {
      line = in_text_mode({start, length});
    } else {
      r.carry.append(start, length);
      line = in_text_mode(r.carry);
    }
    return true;
  }
}

void skip_lines(LineReader& r, std::int64_t count) {
  // Whole blocks are passed over by counting their line ends; a line is dropped when its line
  // end is, so no line needs to be put together.
  r.carry.clear();
  while (count > 0 && (r.begin < r.end || refill(r))) {
    const std::string_view unread(r.block.get() + r.begin, r.end - r.begin);
    const auto ends = static_cast<std::int64_t>(count_line_ends(unread));
    if (ends < count) {
      count -= ends;
      r.begin = r.end;
      continue;
    }
    std::size_t at = 0;
    for (; count > 0; --count) at = unread.find(LF, at) + 1;
    r.begin += at;
  }
}

int parse_field(FieldKind kind, std::string_view line) {
  switch (kind) {
    case FieldKind::own: {
      // "v" and "s" each end the part alone; the library's find_first_of would call memchr
      // once per byte of the line.
      std::size_t end = 0;
      while (end < line.size() && line[end] != 'v' && line[end] != 's') ++end;
      return name_to_code(line.substr(0, end));
    }
    case FieldKind::opponent: {
      const std::size_t vs = line.find("vs");
      return vs == std::string_view::npos ? NO_FIELD : name_to_code(line.substr(vs));
    }
    case FieldKind::result:
      if (line.find(WIN_NAME) != std::string_view::npos) return WIN_CODE;
      if (line.find(LOSS_NAME) != std::string_view::npos) return LOSS_CODE;
      return NO_FIELD;
  }
  return NO_FIELD;
}

std::string_view unread_stored(LineReader& r) {
  if (r.begin == r.end) refill(r);
  return {r.block.get() + r.begin, r.end - r.begin};
}

void consume_stored(LineReader& r, std::size_t bytes) { r.begin += bytes; }

LineFields parse_fields(std::string_view line) {
  if (line.ends_with(LF)) {
    const LineFields written = parse_written_line(line.substr(0, line.size() - 1));
    if (written.own != NO_FIELD) return written;
  }
  return {static_cast<char>(parse_field(FieldKind::own, line)),
          static_cast<char>(parse_field(FieldKind::opponent, line)),
          static_cast<char>(parse_field(FieldKind::result, line))};
}
