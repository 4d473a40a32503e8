// AVX-512 primitives: 64 bytes a vector, masks as 64-bit mask registers
// (bit i for byte i); the operations of sse2.h by the same names. Each
// carries the AVX-512 tier's target attribute; the vector is wrapped in a
// struct, as in avx2.h.
#pragma once

#include "tiers.h"

#if defined(TIERS_X86)
#include <immintrin.h>

#include <bit>

namespace tiers {

struct avx512 {
  static constexpr tier level = tier::avx512;
  static constexpr std::size_t width = 64;
  struct vec {
    __m512i v;
  };
  using mask = __mmask64;

  TIERS_AVX512 static vec load(const void* p) { return {_mm512_loadu_si512(p)}; }
  TIERS_AVX512 static void store(void* p, vec v) { _mm512_storeu_si512(p, v.v); }
  // Loaded under a mask: the bytes past n are not read, whatever lies there.
  TIERS_AVX512 static vec load_first(const void* p, std::size_t n) {
    return {_mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(n)), p)};
  }
  TIERS_AVX512 static void copy(void* to, const void* from) { store(to, load(from)); }

  TIERS_AVX512 static vec zero() { return {_mm512_setzero_si512()}; }
  TIERS_AVX512 static vec splat(char c) { return {_mm512_set1_epi8(c)}; }
  TIERS_AVX512 static vec bit_or(vec a, vec b) { return {_mm512_or_si512(a.v, b.v)}; }
  TIERS_AVX512 static vec bit_and(vec a, vec b) { return {_mm512_and_si512(a.v, b.v)}; }
  TIERS_AVX512 static vec bit_xor(vec a, vec b) { return {_mm512_xor_si512(a.v, b.v)}; }
  TIERS_AVX512 static vec add(vec a, vec b) { return {_mm512_add_epi8(a.v, b.v)}; }
  TIERS_AVX512 static vec sub(vec a, vec b) { return {_mm512_sub_epi8(a.v, b.v)}; }

  TIERS_AVX512 static mask eq(vec a, vec b) { return _mm512_cmpeq_epi8_mask(a.v, b.v); }
  TIERS_AVX512 static mask eq(vec a, char c) { return eq(a, splat(c)); }
  TIERS_AVX512 static mask greater(vec a, vec b) { return _mm512_cmpgt_epi8_mask(a.v, b.v); }
  TIERS_AVX512 static mask below(vec a, vec b) { return _mm512_cmplt_epu8_mask(a.v, b.v); }
  TIERS_AVX512 static mask both(mask a, mask b) { return a & b; }
  TIERS_AVX512 static mask either(mask a, mask b) { return a | b; }
  TIERS_AVX512 static std::uint64_t bits(mask m) { return m; }

  TIERS_AVX512 static vec keep_where(mask m, vec v) { return {_mm512_maskz_mov_epi8(m, v.v)}; }
  TIERS_AVX512 static vec count_where(vec counters, mask m) {
    return {_mm512_mask_sub_epi8(counters.v, m, counters.v, _mm512_set1_epi8(-1))};
  }
  TIERS_AVX512 static std::uint64_t sum_bytes(vec v) {
    return static_cast<std::uint64_t>(_mm512_reduce_add_epi64(_mm512_sad_epu8(v.v, _mm512_setzero_si512())));
  }
  TIERS_AVX512 static std::size_t popcount(std::uint64_t x) { return static_cast<std::size_t>(std::popcount(x)); }

  // b where m is set, a elsewhere.
  TIERS_AVX512 static vec select(mask m, vec a, vec b) { return {_mm512_mask_mov_epi8(a.v, m, b.v)}; }
  // Byte i is byte index[i] of a and b side by side (0 to 127; bit 6 picks b).
  TIERS_AVX512 static vec permute2(vec a, vec index, vec b) { return {_mm512_permutex2var_epi8(a.v, index.v, b.v)}; }
  // The bytes where m is set, moved to the front in their order; zeros after.
  TIERS_AVX512 static vec compress(mask m, vec v) { return {_mm512_maskz_compress_epi8(m, v.v)}; }
  // The low bits of x, one to each set bit of where in turn (pdep).
  TIERS_AVX512 static std::uint64_t deposit(std::uint64_t x, std::uint64_t where) { return _pdep_u64(x, where); }
};

}  // namespace tiers

#endif  // TIERS_X86
