// The eight bytes that end a word: ; ! . ? / , space and line feed. A table
// for the byte-by-byte path, and on x86-64 the vector forms that mark them
// in 16 or 32 bytes at once, one function per instruction set. The vector
// forms carry their instruction set as a target attribute, so that they can
// be built into any x86-64 program and called only where the processor has
// it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace translator {

inline constexpr std::string_view delimiter_bytes = ";!.?/, \n";

// 1 for a delimiter, else 0.
inline constexpr std::array<std::uint8_t, 256> delimiter_table = [] {
  std::array<std::uint8_t, 256> table{};
  for (char c : delimiter_bytes) table[static_cast<unsigned char>(c)] = 1;
  return table;
}();

inline bool is_delimiter_byte(char c) { return delimiter_table[static_cast<unsigned char>(c)] != 0; }

#if defined(__x86_64__)

#define TRANSLATOR_SSSE3 __attribute__((target("ssse3,popcnt")))
#define TRANSLATOR_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt,lzcnt")))

namespace sse2 {

// 0xFF where v holds a delimiter. Pairs of delimiters one bit apart share a
// compare: with bit 0 set, space (0x20) and "!" (0x21) both read "!", "."
// (0x2E) and "/" (0x2F) both "/"; with bit 2 set, ";" (0x3B) and "?" (0x3F)
// both read "?".
inline __m128i delimiters_in(__m128i v) {
  __m128i v1 = _mm_or_si128(v, _mm_set1_epi8(1));
  __m128i v4 = _mm_or_si128(v, _mm_set1_epi8(4));
  __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v1, _mm_set1_epi8('!')), _mm_cmpeq_epi8(v1, _mm_set1_epi8('/'))),
                           _mm_or_si128(_mm_cmpeq_epi8(v4, _mm_set1_epi8('?')), _mm_cmpeq_epi8(v, _mm_set1_epi8(','))));
  return _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
}

inline std::uint64_t delimiter_mask16(const char* p) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(delimiters_in(v)));
}

// Bit i set when p[i] is a delimiter; 64 bytes must be readable at p.
inline std::uint64_t delimiter_mask64(const char* p) {
  return delimiter_mask16(p) | delimiter_mask16(p + 16) << 16 | delimiter_mask16(p + 32) << 32 |
         delimiter_mask16(p + 48) << 48;
}

}  // namespace sse2

// A byte is a delimiter when the table of its low nibble and the table of
// its high nibble share a bit: bit 0 for high nibble 2 (low 0, 1, C, E, F:
// space ! , . /), bit 1 for high nibble 3 (low B, F: ; ?), bit 2 for high
// nibble 0 (low A: line feed). Bytes from 0x80 on find 0 in the high table.
namespace ssse3 {

TRANSLATOR_SSSE3 inline __m128i delimiters_in(__m128i v) {
  const __m128i low_table = _mm_setr_epi8(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 4, 2, 1, 0, 1, 3);
  const __m128i high_table = _mm_setr_epi8(4, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  __m128i low = _mm_shuffle_epi8(low_table, _mm_and_si128(v, _mm_set1_epi8(0x0F)));
  __m128i high = _mm_shuffle_epi8(high_table, _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F)));
  return _mm_xor_si128(_mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128()), _mm_set1_epi8(-1));
}

TRANSLATOR_SSSE3 inline std::uint64_t delimiter_mask16(const char* p) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(delimiters_in(v)));
}

TRANSLATOR_SSSE3 inline std::uint64_t delimiter_mask64(const char* p) {
  return delimiter_mask16(p) | delimiter_mask16(p + 16) << 16 | delimiter_mask16(p + 32) << 32 |
         delimiter_mask16(p + 48) << 48;
}

}  // namespace ssse3

namespace avx2 {

TRANSLATOR_AVX2 inline __m256i delimiters_in(__m256i v) {
  const __m256i low_table = _mm256_setr_epi8(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 4, 2, 1, 0, 1, 3,  //
                                             1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 4, 2, 1, 0, 1, 3);
  const __m256i high_table = _mm256_setr_epi8(4, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                              4, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  __m256i low = _mm256_shuffle_epi8(low_table, _mm256_and_si256(v, _mm256_set1_epi8(0x0F)));
  __m256i high = _mm256_shuffle_epi8(high_table, _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F)));
  return _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256()), _mm256_set1_epi8(-1));
}

TRANSLATOR_AVX2 inline std::uint64_t delimiter_mask32(const char* p) {
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(delimiters_in(v)));
}

TRANSLATOR_AVX2 inline std::uint64_t delimiter_mask64(const char* p) {
  return delimiter_mask32(p) | delimiter_mask32(p + 32) << 32;
}

}  // namespace avx2

#endif  // __x86_64__

}  // namespace translator
