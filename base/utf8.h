// Whether text is UTF-8: the well-formed byte sequences of the Unicode standard, checked a piece
// at a time, for the log's lines and for what a player types or passes as an argument.
#pragma once

#include <cstdint>
#include <string_view>

/// Follows a line fed in pieces to tell whether it is valid UTF-8: the well-formed byte
/// sequences of the Unicode standard, so no overlong form, no surrogate and nothing past U+10FFFF.
struct Utf8Check {
  std::uint8_t pending = 0;  ///< continuation bytes the sequence in hand still needs
  std::uint8_t low = 0x80;   ///< the range the next of them must lie in
  std::uint8_t high = 0xbf;
  bool valid = true;
  bool multi_byte = false;  ///< a sequence of more than one byte has begun
};

void check_utf8(Utf8Check& check, std::string_view piece);

/// True for a line read by its UTF-8 forms alone: the text fed so far is valid UTF-8, ends on a
/// whole character and holds a multi-byte sequence.
bool is_utf8_line(const Utf8Check& check);
bool is_utf8_line(std::string_view line);

/// True when `text` is valid UTF-8 and ends on a whole character, ASCII alone included: a path
/// or an argument as typed on a UTF-8 system, never one typed in Shift_JIS with Japanese in it.
bool is_valid_utf8(std::string_view text);

/// What is wrong with text a player wrote for the program to keep as it is (a rival's name, a
/// note), by the rules every such text shares.
enum class WrittenTextFault {
  none,
  not_utf8,  ///< not valid UTF-8, or cut inside a character
  too_long,  ///< more characters (code points) than allowed
  control,   ///< a control character: C0 (tab, CR and LF among them), DEL, C1, U+2028, U+2029
};

/// Judges `text`: valid UTF-8 of at most `most` characters without a control character, LF
/// excepted where `line_ends` allows it.
WrittenTextFault written_text_fault(std::string_view text, std::size_t most, bool line_ends);
