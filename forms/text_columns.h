// Columns of Shift_JIS text, in which every character is as wide on the screen as it has
// bytes: padding by bytes aligns them.
#pragma once

#include <string>
#include <string_view>

inline void pad_right(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

inline void pad_left(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}
