#include "log/text_mode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::string to_file_text(std::string_view text) {
  std::string stored;
  stored.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), LF)));
  for (char c : text) {
    if (c == LF) stored += CR;
    stored += c;
  }
  return stored;
}

std::size_t readable_length(std::string_view raw) {
  const void* stop = std::memchr(raw.data(), END_OF_DATA, raw.size());
  return stop ? static_cast<std::size_t>(static_cast<const char*>(stop) - raw.data()) : raw.size();
}

std::size_t drop_carriage_returns(std::span<char> bytes) {
  char* out = static_cast<char*>(std::memchr(bytes.data(), CR, bytes.size()));
  if (!out) return bytes.size();
  for (const char* in = out; in != bytes.data() + bytes.size(); ++in) {
    if (*in != CR) *out++ = *in;
  }
  return static_cast<std::size_t>(out - bytes.data());
}

std::size_t count_line_ends(std::string_view bytes) {
  // Byte-wide counters over runs of at most 255 bytes let the compiler compare 16 or 32 bytes at
  // once; this loop decides how fast every recording is on a long log.
  std::size_t total = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    const std::size_t run = std::min<std::size_t>(left, 255);
    std::uint8_t found = 0;
    for (std::size_t i = 0; i < run; ++i) found = static_cast<std::uint8_t>(found + (p[i] == LF));
    total += found;
    p += run;
    left -= run;
  }
  return total;
}

BlockScan scan_block(std::string_view raw) {
  std::size_t at = 0;
  std::size_t line_ends = 0;
#if defined(__SSE2__)
  // 64 bytes a step, the line ends summed in byte-wide lanes: each lane gains at most four a
  // step, so 63 steps fit in a byte. A 0x1A anywhere in the step hands the rest to the plain
  // loops, which stop at it exactly.
  const __m128i lf = _mm_set1_epi8(LF);
  const __m128i end_of_data = _mm_set1_epi8(END_OF_DATA);
  const char* p = raw.data();
  bool stopped = false;
  while (!stopped && raw.size() - at >= 64) {
    __m128i counts = _mm_setzero_si128();
    for (int step = 0; step < 63 && raw.size() - at >= 64; ++step, at += 64) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 16));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 32));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 48));
      const __m128i stops = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(a, end_of_data), _mm_cmpeq_epi8(b, end_of_data)),
          _mm_or_si128(_mm_cmpeq_epi8(c, end_of_data), _mm_cmpeq_epi8(d, end_of_data)));
      if (_mm_movemask_epi8(stops) != 0) {
        stopped = true;
        break;
      }
      // A match is 0xFF, that is minus one: subtracting it adds one.
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(a, lf));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(b, lf));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(c, lf));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(d, lf));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    line_ends += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  const std::size_t readable = at + readable_length(raw.substr(at));
  line_ends += count_line_ends(raw.substr(at, readable - at));
  return {readable, line_ends};
}
