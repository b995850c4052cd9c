#include "log/score_reader.h"

#include <cstring>
#include <span>

#include "log/text_mode.h"

namespace {

constexpr std::size_t BLOCK_SIZE = 256 * 1024;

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

void skip_lines(LineReader& reader, std::int64_t count) {
  std::string_view line;
  for (std::int64_t i = 0; i < count && read_line(reader, line); ++i) {
  }
}

int parse_field(FieldKind kind, std::string_view line) {
  switch (kind) {
    case FieldKind::own:
      return name_to_code(line.substr(0, line.find_first_of("vs")));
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
