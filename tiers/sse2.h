// SSE2 primitives: 16 bytes a vector, masks as vectors of 0x00 or 0xFF
// bytes. Baseline on x86-64, so they need no target attribute. The same
// operations, by the same names, are in avx2.h, avx512.h and neon.h, so that
// a core's rule template reads the same for every tier; each core adds
// only its own rules.
#pragma once

#include "tables.h"
#include "tiers.h"

#if defined(TIERS_X86)
#include <immintrin.h>

#include <bit>
#include <cstring>

namespace tiers {

// Line feeds to CR LF, 16 bytes at a time, for SSE2. A chunk with at most
// one LF (the usual case) needs no branch: the chunk and the chunk shifted
// by one byte, blended at the LF, whose first copy becomes a CR (LF ^ 0x07);
// the chunk's last byte, pushed out, is stored once more one further on.
// Entry 16 stands for "no LF": the chunk as it is.
struct sse2_blend_tables {
  alignas(16) std::uint8_t keep[17][16];    // 0xFF where i <= at: the chunk, else the chunk shifted by one
  alignas(16) std::uint8_t cr_fix[17][16];  // 0x07 at at
};

inline constexpr sse2_blend_tables sse2_blends = [] {
  sse2_blend_tables t{};
  for (int at = 0; at <= 16; ++at) {
    for (int i = 0; i < 16; ++i) {
      t.keep[at][i] = i <= at ? 0xFF : 0;
      t.cr_fix[at][i] = i == at ? ('\n' ^ '\r') : 0;
    }
  }
  return t;
}();

struct sse2 {
  static constexpr tier level = tier::sse2;
  static constexpr std::size_t width = 16;
  using vec = __m128i;
  using mask = __m128i;

  static vec load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void store(void* p, vec v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  // The first n (< width) bytes at p, zeros after them; nothing past them is read.
  static vec load_first(const void* p, std::size_t n) {
    alignas(16) char bytes[16] = {};
    std::memcpy(bytes, p, n);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
  }
  static void copy(void* to, const void* from) { store(to, load(from)); }

  static vec zero() { return _mm_setzero_si128(); }
  static vec splat(char c) { return _mm_set1_epi8(c); }
  static vec bit_or(vec a, vec b) { return _mm_or_si128(a, b); }
  static vec bit_and(vec a, vec b) { return _mm_and_si128(a, b); }
  static vec bit_xor(vec a, vec b) { return _mm_xor_si128(a, b); }
  static vec add(vec a, vec b) { return _mm_add_epi8(a, b); }
  static vec sub(vec a, vec b) { return _mm_sub_epi8(a, b); }

  static mask eq(vec a, vec b) { return _mm_cmpeq_epi8(a, b); }
  static mask eq(vec a, char c) { return eq(a, splat(c)); }
  // Bytes as signed, and as unsigned.
  static mask greater(vec a, vec b) { return _mm_cmpgt_epi8(a, b); }
  static mask below(vec a, vec b) { return _mm_andnot_si128(eq(_mm_max_epu8(a, b), a), _mm_set1_epi8(-1)); }
  static mask both(mask a, mask b) { return _mm_and_si128(a, b); }
  static mask either(mask a, mask b) { return _mm_or_si128(a, b); }
  // Bit i for byte i.
  static std::uint64_t bits(mask m) { return static_cast<std::uint32_t>(_mm_movemask_epi8(m)); }

  // v where m is set, zero elsewhere.
  static vec keep_where(mask m, vec v) { return _mm_and_si128(m, v); }
  // One more in each byte counter where m is set (m's bytes are -1 there).
  static vec count_where(vec counters, mask m) { return _mm_sub_epi8(counters, m); }
  // The sum of all the bytes, unsigned.
  static std::uint64_t sum_bytes(vec v) {
    __m128i sums = _mm_sad_epu8(v, _mm_setzero_si128());
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
  static vec majority(vec a, vec b, vec c) { return bit_xor(bit_and(bit_xor(b, a), bit_xor(c, a)), a); }
  static vec odd(vec a, vec b, vec c) { return bit_xor(bit_xor(b, a), c); }

  static char* store_crlf(vec v, char* out) {
    auto lf = static_cast<unsigned>(bits(eq(v, '\n')));
    if ((lf & (lf - 1)) != 0) [[unlikely]] {
      alignas(16) char bytes[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(bytes), v);
      for (char c : bytes) {
        if (c == '\n') *out++ = '\r';
        *out++ = c;
      }
      return out;
    }
    auto at = static_cast<unsigned>(std::countr_zero(lf | 0x10000));
    store(out + 1, v);
    const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(sse2_blends.keep[at]));
    const __m128i blended = _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, _mm_slli_si128(v, 1)));
    store(out, _mm_xor_si128(blended, _mm_load_si128(reinterpret_cast<const __m128i*>(sse2_blends.cr_fix[at]))));
    return out + 16 + (lf != 0);
  }

  // A byte of the mask at a time by the table of set lanes, widened by
  // unpacking (SSE2 has no popcnt to count them).
  static std::size_t store_bit_offsets(std::uint64_t mask, std::uint32_t base, std::uint32_t* offsets) {
    std::uint32_t* const first = offsets;
#pragma GCC unroll 8
    for (unsigned i = 0; i < 8; ++i) {
      unsigned byte = (mask >> (8 * i)) & 0xFF;
      __m128i lanes = _mm_unpacklo_epi8(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(set_lanes.lanes[byte].data())), _mm_setzero_si128());
      __m128i at = _mm_set1_epi32(static_cast<int>(base + 8 * i));
      store(offsets, _mm_add_epi32(_mm_unpacklo_epi16(lanes, _mm_setzero_si128()), at));
      store(offsets + 4, _mm_add_epi32(_mm_unpackhi_epi16(lanes, _mm_setzero_si128()), at));
      offsets += set_lanes.count[byte];
    }
    return static_cast<std::size_t>(offsets - first);
  }

  // SSE2 alone promises no popcnt instruction.
  static std::size_t popcount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555);
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<std::size_t>((x * 0x0101010101010101) >> 56);
  }
};

static_assert(primitives<sse2>);

}  // namespace tiers

#endif  // TIERS_X86
