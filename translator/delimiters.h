// The eight bytes that end a word, and where they stand in 64 bytes of text:
// bit i of the mask is set when byte i is a delimiter. SSE2 where the target
// has it, byte by byte otherwise.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace translator {

inline bool is_delimiter_byte(char c) {
  switch (c) {
    case ';': case '!': case '.': case '?': case '/': case ',': case ' ': case '\n':
      return true;
    default:
      return false;
  }
}

#if defined(__SSE2__)
// Pairs of delimiters one bit apart share a compare: with bit 0 set, space
// (0x20) and "!" (0x21) both read "!", "." (0x2E) and "/" (0x2F) both "/";
// with bit 2 set, ";" (0x3B) and "?" (0x3F) both read "?".
inline std::uint64_t delimiter_mask16(const char* p) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i v1 = _mm_or_si128(v, _mm_set1_epi8(1));
  __m128i v4 = _mm_or_si128(v, _mm_set1_epi8(4));
  __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v1, _mm_set1_epi8('!')), _mm_cmpeq_epi8(v1, _mm_set1_epi8('/'))),
                           _mm_or_si128(_mm_cmpeq_epi8(v4, _mm_set1_epi8('?')), _mm_cmpeq_epi8(v, _mm_set1_epi8(','))));
  m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
}

// 64 bytes must be readable at p.
inline std::uint64_t delimiter_mask64(const char* p) {
  return delimiter_mask16(p) | delimiter_mask16(p + 16) << 16 | delimiter_mask16(p + 32) << 32 |
         delimiter_mask16(p + 48) << 48;
}
#else
inline std::uint64_t delimiter_mask64(const char* p) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= std::uint64_t{is_delimiter_byte(p[i])} << i;
  return mask;
}
#endif

}  // namespace translator
