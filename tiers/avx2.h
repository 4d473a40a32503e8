// AVX2 primitives: 32 bytes a vector, masks as vectors of 0x00 or 0xFF
// bytes; the operations of sse2.h by the same names. Each carries the AVX2
// tier's target attribute. The vector is wrapped in a struct, since clang
// refuses a bare 256-bit vector as the argument of a function (a rule
// template) compiled without AVX; a kernel inlines them all, so no such
// call remains.
#pragma once

#include "tables.h"
#include "tiers.h"

#if defined(TIERS_X86)
#include <immintrin.h>

#include <bit>
#include <cstring>

namespace tiers {

struct avx2 {
  static constexpr tier level = tier::avx2;
  static constexpr std::size_t width = 32;
  struct vec {
    __m256i v;
  };
  using mask = vec;

  TIERS_AVX2 static vec load(const void* p) { return {_mm256_loadu_si256(static_cast<const __m256i*>(p))}; }
  TIERS_AVX2 static void store(void* p, vec v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v.v); }
  TIERS_AVX2 static vec load_first(const void* p, std::size_t n) {
    alignas(32) char bytes[32] = {};
    std::memcpy(bytes, p, n);
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(bytes))};
  }
  TIERS_AVX2 static void copy(void* to, const void* from) { store(to, load(from)); }

  TIERS_AVX2 static vec zero() { return {_mm256_setzero_si256()}; }
  TIERS_AVX2 static vec splat(char c) { return {_mm256_set1_epi8(c)}; }
  TIERS_AVX2 static vec bit_or(vec a, vec b) { return {_mm256_or_si256(a.v, b.v)}; }
  TIERS_AVX2 static vec bit_and(vec a, vec b) { return {_mm256_and_si256(a.v, b.v)}; }
  TIERS_AVX2 static vec bit_xor(vec a, vec b) { return {_mm256_xor_si256(a.v, b.v)}; }
  TIERS_AVX2 static vec add(vec a, vec b) { return {_mm256_add_epi8(a.v, b.v)}; }
  TIERS_AVX2 static vec sub(vec a, vec b) { return {_mm256_sub_epi8(a.v, b.v)}; }

  TIERS_AVX2 static mask eq(vec a, vec b) { return {_mm256_cmpeq_epi8(a.v, b.v)}; }
  TIERS_AVX2 static mask eq(vec a, char c) { return eq(a, splat(c)); }
  TIERS_AVX2 static mask greater(vec a, vec b) { return {_mm256_cmpgt_epi8(a.v, b.v)}; }
  TIERS_AVX2 static mask below(vec a, vec b) {
    return {_mm256_andnot_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(a.v, b.v), a.v), _mm256_set1_epi8(-1))};
  }
  TIERS_AVX2 static mask both(mask a, mask b) { return {_mm256_and_si256(a.v, b.v)}; }
  TIERS_AVX2 static mask either(mask a, mask b) { return {_mm256_or_si256(a.v, b.v)}; }
  TIERS_AVX2 static std::uint64_t bits(mask m) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(m.v)); }

  TIERS_AVX2 static vec keep_where(mask m, vec v) { return {_mm256_and_si256(m.v, v.v)}; }
  TIERS_AVX2 static vec count_where(vec counters, mask m) { return {_mm256_sub_epi8(counters.v, m.v)}; }
  TIERS_AVX2 static std::uint64_t sum_bytes(vec v) {
    __m256i sums = _mm256_sad_epu8(v.v, _mm256_setzero_si256());
    __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
  }
  TIERS_AVX2 static std::size_t popcount(std::uint64_t x) { return static_cast<std::size_t>(std::popcount(x)); }
  TIERS_AVX2 static bool any(mask m) { return !_mm256_testz_si256(m.v, m.v); }
  // How many bytes have their top bit set.
  TIERS_AVX2 static std::size_t count_top_bits(vec v) { return popcount(bits(v)); }

  TIERS_AVX2 static vec majority(vec a, vec b, vec c) { return bit_xor(bit_and(bit_xor(b, a), bit_xor(c, a)), a); }
  TIERS_AVX2 static vec odd(vec a, vec b, vec c) { return bit_xor(bit_xor(b, a), c); }

  // Bytes as signed, with saturation; and as unsigned.
  TIERS_AVX2 static vec sub_saturated(vec a, vec b) { return {_mm256_subs_epi8(a.v, b.v)}; }
  TIERS_AVX2 static vec add_saturated_unsigned(vec a, vec b) { return {_mm256_adds_epu8(a.v, b.v)}; }
  // Each 16-bit lane shifted by n bits.
  template <int n>
  TIERS_AVX2 static vec shift_left16(vec a) {
    return {_mm256_slli_epi16(a.v, n)};
  }
  // Each byte's high four bits, as a number from 0 to 15.
  TIERS_AVX2 static vec high_nibbles(vec a) { return {_mm256_and_si256(_mm256_srli_epi16(a.v, 4), _mm256_set1_epi8(0x0F))}; }
  // Where a and b share a set bit.
  TIERS_AVX2 static mask share_bits(vec a, vec b) {
    return {_mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_and_si256(a.v, b.v), _mm256_setzero_si256()), _mm256_set1_epi8(-1))};
  }
  // A table of 16 bytes, in each 128-bit lane.
  TIERS_AVX2 static vec table16(const void* t) {
    return {_mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(t)))};
  }
  // Each byte of index looked up by its low four bits in its lane's 16
  // bytes of table, or 0 where its top bit is set (vpshufb).
  TIERS_AVX2 static vec look_up16(vec table, vec index) { return {_mm256_shuffle_epi8(table.v, index.v)}; }
  TIERS_AVX2 static vec look_up16_by_low_bits(vec table, vec index) { return look_up16(table, index); }

  // Eight bytes (then CRs, the source of the shuffle) with their LFs, the
  // bits of lfs, spread by the table (tables.h).
  TIERS_AVX2 static char* store_crlf8(__m128i eight_then_crs, unsigned lfs, char* out) {
    __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(crlf_spreads.order[lfs]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(eight_then_crs, order));
    return out + 8 + std::popcount(lfs);
  }
  TIERS_AVX2 static char* store_crlf16(__m128i v, unsigned lfs, char* out) {
    const __m128i crs = _mm_set1_epi8('\r');
    out = store_crlf8(_mm_unpacklo_epi64(v, crs), lfs & 0xFF, out);
    return store_crlf8(_mm_unpackhi_epi64(v, crs), (lfs >> 8) & 0xFF, out);
  }
  // Eight bytes at a time, whatever the number of LFs.
  TIERS_AVX2 static char* store_crlf(vec v, char* out) {
    auto lfs = static_cast<unsigned>(bits(eq(v, '\n')));
    out = store_crlf16(_mm256_castsi256_si128(v.v), lfs & 0xFFFF, out);
    return store_crlf16(_mm256_extracti128_si256(v.v, 1), lfs >> 16, out);
  }

  // A byte of the mask at a time, by the table of set lanes: eight offsets
  // written whatever the count, the same work for a mask of many bits as
  // for one of few.
  TIERS_AVX2 static std::size_t store_bit_offsets(std::uint64_t mask, std::uint32_t base, std::uint32_t* offsets) {
    std::uint32_t* const first = offsets;
#pragma GCC unroll 8
    for (unsigned i = 0; i < 8; ++i) {
      unsigned byte = (mask >> (8 * i)) & 0xFF;
      __m256i lanes =
          _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(set_lanes.lanes[byte].data())));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsets),
                          _mm256_add_epi32(lanes, _mm256_set1_epi32(static_cast<int>(base + 8 * i))));
      offsets += std::popcount(byte);
    }
    return static_cast<std::size_t>(offsets - first);
  }
};

static_assert(primitives<avx2>);

// Eight 32-bit lanes (offsets, sizes, hashes) in one AVX2 vector, and what
// AVX2 does with them; a mask is a lane of all ones or all zeros.
struct avx2_lanes32 {
  struct vec {
    __m256i v;
  };

  TIERS_AVX2 static vec load(const std::uint32_t* p) { return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))}; }
  TIERS_AVX2 static void store(std::uint32_t* p, vec a) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a.v); }
  TIERS_AVX2 static vec splat(std::uint32_t x) { return {_mm256_set1_epi32(static_cast<int>(x))}; }
  // Lanes 0 to 7, built from scalars (never through memory, whose eight
  // stores one load could not take forwarded).
  template <class lane_of>
  TIERS_AVX2 static vec of(lane_of x) {
    return {_mm256_setr_epi32(static_cast<int>(x(0)), static_cast<int>(x(1)), static_cast<int>(x(2)),
                              static_cast<int>(x(3)), static_cast<int>(x(4)), static_cast<int>(x(5)),
                              static_cast<int>(x(6)), static_cast<int>(x(7)))};
  }
  // Eight bytes, each widened to its lane.
  TIERS_AVX2 static vec widened(const std::uint8_t* bytes) {
    return {_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)))};
  }
  TIERS_AVX2 static vec add(vec a, vec b) { return {_mm256_add_epi32(a.v, b.v)}; }
  TIERS_AVX2 static vec sub(vec a, vec b) { return {_mm256_sub_epi32(a.v, b.v)}; }
  TIERS_AVX2 static vec mul_low(vec a, vec b) { return {_mm256_mullo_epi32(a.v, b.v)}; }
  TIERS_AVX2 static vec min(vec a, vec b) { return {_mm256_min_epu32(a.v, b.v)}; }
  TIERS_AVX2 static vec eq(vec a, vec b) { return {_mm256_cmpeq_epi32(a.v, b.v)}; }
  TIERS_AVX2 static vec bit_and(vec a, vec b) { return {_mm256_and_si256(a.v, b.v)}; }
  TIERS_AVX2 static vec bit_or(vec a, vec b) { return {_mm256_or_si256(a.v, b.v)}; }
  template <int n>
  TIERS_AVX2 static vec shift_left(vec a) {
    return {_mm256_slli_epi32(a.v, n)};
  }
  TIERS_AVX2 static vec shift_right(vec a, int n) { return {_mm256_srli_epi32(a.v, n)}; }
  // Each lane shifted right by its lane of n (by 32 or more: 0).
  TIERS_AVX2 static vec shift_right(vec a, vec n) { return {_mm256_srlv_epi32(a.v, n.v)}; }
  // Lane i is lane index[i] % 8 of a.
  TIERS_AVX2 static vec permute(vec a, vec index) { return {_mm256_permutevar8x32_epi32(a.v, index.v)}; }
  // Bit i for the top bit of lane i.
  TIERS_AVX2 static unsigned top_bits(vec a) { return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(a.v))); }
};

// Whether the 16 bytes at word, kept where keep's are set, with set's
// bits set, are want's.
TIERS_AVX2 inline bool same16(const void* word, const void* keep, const void* set, const void* want) {
  const __m128i kept = _mm_and_si128(_mm_loadu_si128(static_cast<const __m128i*>(word)),
                                     _mm_loadu_si128(static_cast<const __m128i*>(keep)));
  const __m128i differs = _mm_xor_si128(_mm_or_si128(kept, _mm_loadu_si128(static_cast<const __m128i*>(set))),
                                        _mm_loadu_si128(static_cast<const __m128i*>(want)));
  return _mm_testz_si128(differs, differs) != 0;
}

// The low n bits of x (bzhi; n of 64 and more keeps them all).
TIERS_AVX2 inline std::uint64_t low_bits_of(std::uint64_t x, unsigned n) { return _bzhi_u64(x, n); }

}  // namespace tiers

#endif  // TIERS_X86
