#include "log/score_file.h"

#include <memory>

#include "log/text_mode.h"

namespace {

struct LogScan {
  std::int64_t line_ends = 0;
  bool hidden_tail = false;  ///< a 0x1A byte hides the rest of the file from every reader
};

LogScan scan_log(const ScoreFile& file) {
  LogScan scan;
  auto block = std::make_unique_for_overwrite<char[]>(READ_BLOCK_SIZE);
  std::int64_t offset = 0;
  for (;;) {
    const std::int64_t n = file_read_at(file.handle, offset, {block.get(), READ_BLOCK_SIZE});
    if (n <= 0) break;
    const std::string_view raw(block.get(), static_cast<std::size_t>(n));
    const std::size_t readable = readable_length(raw);
    scan.line_ends += static_cast<std::int64_t>(count_line_ends(raw.substr(0, readable)));
    if (readable < raw.size()) {
      scan.hidden_tail = true;
      break;
    }
    offset += n;
  }
  return scan;
}

// An editor may have saved the log without a final line end; gluing the next match onto that
// line would merge two matches into one.
bool last_line_is_open(const ScoreFile& file, std::int64_t size) {
  if (size <= 0) return false;
  char last = LF;
  return file_read_at(file.handle, size - 1, {&last, 1}) == 1 && last != LF;
}

void pad_left(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

}  // namespace

bool open_score_file(ScoreFile& file) { return file_open_append(SCORE_FILE_NAME, file.handle); }

void close_score_file(ScoreFile& file) { file_close(file.handle); }

std::int64_t count_lines(const ScoreFile& file, std::int64_t offset) {
  return scan_log(file).line_ends - offset;
}

std::string format_score_line(std::int64_t number, CharacterCode own, CharacterCode opponent,
                              OutcomeCode outcome) {
  std::string line;
  pad_left(line, std::to_string(number), NUMBER_WIDTH);
  line += MATCH_SUFFIX;
  line += ' ';
  pad_left(line, code_to_name(own), OWN_WIDTH);
  line += VERSUS;
  const std::string_view opponent_name = code_to_name(opponent);
  line += opponent_name;
  line.append(OPPONENT_WIDTH - opponent_name.size(), ' ');
  line += ' ';
  line += code_to_name(outcome);
  line += LF;
  return line;
}

RecordedMatch record_match(ScoreFile& file, CharacterCode own, CharacterCode opponent,
                           OutcomeCode outcome) {
  const LogScan scan = scan_log(file);
  // Another copy of matchup may be halfway through its own append; its half-written line must
  // not look like a line an editor left open.
  const bool locked = file_lock(file.handle);
  const std::int64_t size = file_size(file.handle);
  // Behind a 0x1A nothing is read back, so nothing there can be glued together either.
  const bool close_last_line = !scan.hidden_tail && last_line_is_open(file, size);
  const std::int64_t number = scan.line_ends + close_last_line + 1;

  RecordedMatch match{format_score_line(number, own, opponent, outcome), false};
  const std::string stored = (close_last_line ? "\r\n" : "") + to_file_text(match.line);
  match.stored = size >= 0 && file_append(file.handle, stored) && file_sync(file.handle);
  if (!match.stored && size >= 0) {
    // A torn line would be miscounted by every later reader; leave the log as it was.
    file_truncate(file.handle, size);
    file_sync(file.handle);
  }
  if (locked) file_unlock(file.handle);
  return match;
}
