// The counting pass: a block at a time, on several threads for a large log, each thread
// counting a consecutive range of whole blocks, so that the counts per block come out the same
// however many threads there are.
#include "log/log_scan.h"

#include <algorithm>
#include <array>
#include <memory>

#include "log/text_mode.h"

namespace {

// One part of a scan: the blocks from `from` up to `to`, or to the end of the file for the last.
struct ScanPart {
  const ScoreFile* file = nullptr;
  std::int64_t from = 0;
  std::int64_t to = -1;
  bool per_block = false;
  char* block = nullptr;
  LogScan scan;
  LogStatus status;  ///< a read failed, and why
};

// Fills the block whole unless the file ends first, so that every block but the last starts at a
// multiple of READ_BLOCK_SIZE and the block counts say where a line lies.
LogResult<std::int64_t> read_block(const ScoreFile& file, std::int64_t offset,
                                   std::span<char> into) {
  std::size_t filled = 0;
  while (filled < into.size()) {
    const LogResult<std::int64_t> read =
        file_read_at(file.handle, offset + static_cast<std::int64_t>(filled), into.subspan(filled));
    if (!read) return read;
    const std::int64_t n = *read;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return {static_cast<std::int64_t>(filled), LOG_OK};
}

// A read error is never the end of the log: a short count would number the next match wrongly
// and pass for success.
void scan_part(ScanPart& part) {
  for (std::int64_t offset = part.from; part.to < 0 || offset < part.to;) {
    const std::size_t want =
        part.to < 0
            ? READ_BLOCK_SIZE
            : std::min<std::size_t>(READ_BLOCK_SIZE, static_cast<std::size_t>(part.to - offset));
    const LogResult<std::int64_t> read = read_block(*part.file, offset, {part.block, want});
    if (!read) {
      part.status = read.status;
      return;
    }
    const std::int64_t n = *read;
    if (n == 0) return;
    const BlockScan found = scan_block({part.block, static_cast<std::size_t>(n)});
    part.scan.line_ends += static_cast<std::int64_t>(found.line_ends);
    part.scan.readable_end = offset + static_cast<std::int64_t>(found.readable);
    if (part.per_block)
      part.scan.block_line_ends.push_back(static_cast<std::uint32_t>(found.line_ends));
    if (found.readable < static_cast<std::size_t>(n)) {
      part.scan.hidden_rest = true;
      return;
    }
    offset += n;
  }
}

}  // namespace

LogStatus scan_log(const ScoreFile& file, LogScan& scan, bool per_block, std::int64_t part_bytes) {
  scan = {};
  if (!file.present) return LOG_OK;
  const LogResult<std::int64_t> size_read = file_size(file.handle);
  if (!size_read) return size_read.status;
  const std::int64_t size = *size_read;
  const std::int64_t blocks = size / static_cast<std::int64_t>(READ_BLOCK_SIZE);
  std::size_t parts = parts_for(size, part_bytes);
  if (static_cast<std::int64_t>(parts) > blocks)
    parts = static_cast<std::size_t>(std::max<std::int64_t>(blocks, 1));
  // Every buffer and every list is made before the threads start (base/threads.h).
  std::unique_ptr<char[]> storage;
  char* const blocks_at = page_aligned_buffer(storage, parts * READ_BLOCK_SIZE);
  std::array<ScanPart, MOST_PARTS> each;
  for (std::size_t i = 0; i < parts; ++i) {
    ScanPart& part = each[i];
    part.file = &file;
    part.from = blocks * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(parts) *
                static_cast<std::int64_t>(READ_BLOCK_SIZE);
    part.to = i + 1 == parts
                  ? -1
                  : blocks * static_cast<std::int64_t>(i + 1) / static_cast<std::int64_t>(parts) *
                        static_cast<std::int64_t>(READ_BLOCK_SIZE);
    part.per_block = per_block;
    part.block = blocks_at + i * READ_BLOCK_SIZE;
    if (per_block) {
      // The last part reads on to the end, however far an append has moved it meanwhile.
      const std::int64_t until = part.to < 0 ? size : part.to;
      part.scan.block_line_ends.reserve(
          static_cast<std::size_t>((until - part.from) /
                                   static_cast<std::int64_t>(READ_BLOCK_SIZE)) +
          2);
    }
  }
  run_at_once(parts, [&each](std::size_t i) { scan_part(each[i]); });
  for (std::size_t i = 0; i < parts; ++i) {
    // The parts behind a 0x1A are never read by a reader, nor their read errors seen.
    ScanPart& part = each[i];
    if (!part.status) return part.status;
    scan.line_ends += part.scan.line_ends;
    if (part.scan.readable_end > 0) scan.readable_end = part.scan.readable_end;
    if (per_block) {
      if (i == 0)
        scan.block_line_ends = std::move(part.scan.block_line_ends);
      else
        scan.block_line_ends.insert(scan.block_line_ends.end(), part.scan.block_line_ends.begin(),
                                    part.scan.block_line_ends.end());
    }
    if (part.scan.hidden_rest) {
      scan.hidden_rest = true;
      break;
    }
  }
  return LOG_OK;
}

std::optional<std::int64_t> count_lines(const ScoreFile& file) {
  LogScan scan;
  if (!scan_log(file, scan)) return std::nullopt;
  return scan.line_ends;
}
