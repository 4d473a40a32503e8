// AVX2 primitives: 32 bytes a vector, masks as vectors of 0x00 or 0xFF
// bytes; the operations of sse2.h by the same names. Each carries the AVX2
// tier's target attribute. The vector is wrapped in a struct, since clang
// refuses a bare 256-bit vector as the argument of a function (a rule
// template) compiled without AVX; a kernel inlines them all, so no such
// call remains.
#pragma once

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
};

}  // namespace tiers

#endif  // TIERS_X86
