#include "forms/window_words.h"

namespace {

std::string_view in(const TextForms& text, bool utf8) { return utf8 ? text.utf8 : text.shift_jis; }

}  // namespace

std::string window_words(const LogWindow& window, bool utf8) {
  std::string words;
  if (window.from && window.to) {
    words = std::to_string(*window.from) + std::string(in(WINDOW_THROUGH, utf8)) +
            std::to_string(*window.to) + std::string(in(WINDOW_LINE_NUMBER, utf8));
  } else if (window.from) {
    words = std::to_string(*window.from) + std::string(in(WINDOW_ONWARDS, utf8));
  } else if (window.to) {
    words = std::to_string(*window.to) + std::string(in(WINDOW_UP_TO, utf8));
  }
  if (window.latest) {
    if (!words.empty()) words += in(WINDOW_OF, utf8);
    words += in(WINDOW_LATEST, utf8);
    words += std::to_string(*window.latest);
    words += in(WINDOW_MATCHES, utf8);
  } else if (words.empty()) {
    words = in(WINDOW_WHOLE_LOG, utf8);
  }
  return words;
}

std::string counted_words(const LogWindow& window, std::int64_t counted, bool utf8) {
  return window_words(window, utf8) + std::string(in(WINDOW_AMONG, utf8)) +
         std::to_string(counted) + std::string(in(WINDOW_MATCHES, utf8));
}

std::string window_line(const LogWindow& window, std::int64_t counted) {
  return std::string(WINDOW_HEAD) + counted_words(window, counted, false) + '\n';
}
