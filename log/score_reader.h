// Reading score.txt back: line by line in text mode, and taking a line apart into its fields by
// byte searches, so that lines edited by hand still count where they can.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "log/score_file.h"
#include "log/written_line.h"

/// Streams the readable part of the log in blocks.
struct LineReader {
  const ScoreFile* file = nullptr;
  std::unique_ptr<char[]> block;
  std::int64_t next_offset = 0;  ///< where the next block starts in the file
  std::size_t begin = 0;         ///< unread bytes of the block: [begin, end)
  std::size_t end = 0;
  bool last_block = false;      ///< the file ended, or a 0x1A hid the rest
  std::size_t line_so_far = 0;  ///< bytes of the current line already handed out in pieces
  std::string carry;            ///< read_line's copy of a line that spans blocks
};

/// Starts reading at the beginning of the log.
void start_reading(LineReader& reader, const ScoreFile& file);

/// The next piece of the current line as text mode reads it, up to the end of the line or of the
/// block; `line_ended` tells which. A line's last piece ends in "\n", except for a last line
/// without one, whose final piece is empty. False at the end of the readable data. Holds no
/// more than a block, however long the line.
bool read_piece(LineReader& reader, std::string_view& piece, bool& line_ended);

/// The next line as text mode reads it: CR bytes dropped, ending in "\n" unless it is a last line
/// without one. False at the end of the readable data. The text stays valid until the next call.
bool read_line(LineReader& reader, std::string_view& line);

/// Reads and drops up to `count` lines; none when `count` is 0 or negative.
void skip_lines(LineReader& reader, std::int64_t count);

enum class FieldKind { own = 1, opponent = 2, result = 3 };

/// One field of a log line, found by plain byte searches:
/// - own: name_to_code of the text before the first "v" or "s" byte (the whole line if neither);
/// - opponent: name_to_code of the text from the first "vs" on, NO_FIELD without "vs";
/// - result: WIN_CODE when "勝" occurs anywhere, else LOSS_CODE when "負" does, else NO_FIELD.
int parse_field(FieldKind kind, std::string_view line);

/// All three fields, exactly as parse_field gives them; a line in the shape matchup writes is
/// taken apart by position without searching.
LineFields parse_fields(std::string_view line);

/// Finds the fields of one line fed in pieces, exactly as parse_fields finds them in the whole
/// line, while holding only the last few bytes of it.
struct FieldScanner {
  /// The tail of the text searched so far, where a name cut by a piece boundary begins.
  struct NameSearch {
    int best = ROSTER_SIZE;
    std::array<char, MAX_NAME_BYTES - 1> tail{};
    std::size_t tail_size = 0;
  };
  NameSearch own;
  NameSearch opponent;
  bool own_ended = false;  ///< a "v" or "s" ended the own part
  bool versus = false;     ///< the first "vs" was found; the opponent part runs from there
  bool win = false;
  bool loss = false;
  char previous = '\0';  ///< the last byte fed, for pairs cut by a piece boundary
};

void scan_piece(FieldScanner& scanner, std::string_view piece);
LineFields scanned_fields(const FieldScanner& scanner);

/// The fields of the next line, searched piece by piece: a line of any length costs no more
/// memory than a block. False at the end of the readable data.
bool read_line_fields(LineReader& reader, LineFields& fields);

/// The unread bytes of the current block as the file stores them (CR LF line ends), read ahead
/// when none are left; empty at the end. For callers that take stored lines apart in place:
/// after consume_stored they go on with read_line as before.
std::string_view unread_stored(LineReader& reader);
void consume_stored(LineReader& reader, std::size_t bytes);
