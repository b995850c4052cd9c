// The text mode that score.txt is kept in, the same bytes on every platform: each line end is
// stored as CR LF, carriage returns vanish on reading, and a 0x1A byte ends the readable data.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

inline constexpr char CR = '\r';
inline constexpr char LF = '\n';
/// Everything from this byte on is invisible to a reader, as it is to the CP/M-era text mode.
inline constexpr char END_OF_DATA = '\x1a';

/// `text` as the file stores it: every "\n" becomes CR LF.
std::string to_file_text(std::string_view text);

/// How many leading bytes of `raw` are readable: all of them, or those before the first 0x1A.
std::size_t readable_length(std::string_view raw);

/// Removes every CR from `bytes` in place and returns the length that remains.
std::size_t drop_carriage_returns(std::span<char> bytes);

/// The number of "\n" bytes in `bytes`.
std::size_t count_line_ends(std::string_view bytes);

/// What one look at a block finds: its readable length, as readable_length gives it, and the
/// line ends in that readable part.
struct BlockScan {
  std::size_t readable = 0;
  std::size_t line_ends = 0;
};

/// readable_length and count_line_ends of `raw` together, in one pass over the bytes.
BlockScan scan_block(std::string_view raw);

/// The first LF in [at, end), or null: a word at a time, where a call of memchr costs more than
/// the search through a short line (40 bytes of a match, or of its record beside the log).
inline const char* find_line_end(const char* at, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t HIGHS = 0x8080808080808080u;
    for (; end - at >= 8; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      const std::uint64_t x = word ^ (ONES * static_cast<unsigned char>(LF));
      // The lowest byte flagged is the first LF; a flag above it may be a borrow's.
      const std::uint64_t found = (x - ONES) & ~x & HIGHS;
      if (found != 0) return at + std::countr_zero(found) / 8;
    }
  }
  for (; at < end; ++at) {
    if (*at == LF) return at;
  }
  return nullptr;
}
