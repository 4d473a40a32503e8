// AVX-512 primitives: 64 bytes a vector, masks as 64-bit mask registers
// (bit i for byte i); the operations of sse2.h by the same names. Each
// carries the AVX-512 tier's target attribute; the vector is wrapped in a
// struct, as in avx2.h.
#pragma once

#include "avx2.h"
#include "tiers.h"

#if defined(TIERS_X86)
#include <immintrin.h>

#include <array>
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

  TIERS_AVX512 static vec majority(vec a, vec b, vec c) { return {_mm512_ternarylogic_epi64(a.v, b.v, c.v, 0xE8)}; }
  TIERS_AVX512 static vec odd(vec a, vec b, vec c) { return {_mm512_ternarylogic_epi64(a.v, b.v, c.v, 0x96)}; }

  // Line feeds to CR LF, 32 bytes at a time: the bytes spread over their
  // places among the 64 of the output by an expand, a CR in every place
  // left over. Each input byte has two places, one for a CR (taken only
  // before an LF) and its own; of those taken, the own places are the set
  // bits of spread.
  TIERS_AVX512 static char* store_crlf_half(__m512i bytes, std::uint32_t lfs, char* out) {
    constexpr std::uint64_t own = 0xAAAAAAAAAAAAAAAA;
    std::uint64_t taken = _pdep_u64(lfs, ~own) | own;
    std::uint64_t spread = _pext_u64(own, taken);
    _mm512_storeu_si512(out, _mm512_mask_expand_epi8(_mm512_set1_epi8('\r'), spread, bytes));
    return out + 32 + std::popcount(lfs);
  }
  TIERS_AVX512 static char* store_crlf(vec v, char* out) {
    std::uint64_t lfs = eq(v, '\n');
    out = store_crlf_half(v.v, static_cast<std::uint32_t>(lfs), out);
    return store_crlf_half(_mm512_castsi256_si512(_mm512_extracti64x4_epi64(v.v, 1)), static_cast<std::uint32_t>(lfs >> 32),
                           out);
  }

  // The offsets of the set bits, compressed out of 0 to 63; 48 are written
  // whatever the count, and 16 more for a mask of more than 48.
  TIERS_AVX512 static void store_offset_lane(std::uint32_t* offsets, __m128i lane, std::uint32_t base) {
    _mm512_storeu_si512(offsets, _mm512_add_epi32(_mm512_cvtepu8_epi32(lane), _mm512_set1_epi32(static_cast<int>(base))));
  }
  TIERS_AVX512 static std::size_t store_bit_offsets(std::uint64_t mask, std::uint32_t base, std::uint32_t* offsets) {
    alignas(64) static constexpr std::array<std::uint8_t, 64> bytes = [] {
      std::array<std::uint8_t, 64> b{};
      for (std::size_t i = 0; i < 64; ++i) b[i] = static_cast<std::uint8_t>(i);
      return b;
    }();
    __m512i compressed = _mm512_maskz_compress_epi8(mask, _mm512_load_si512(bytes.data()));
    store_offset_lane(offsets, _mm512_castsi512_si128(compressed), base);
    store_offset_lane(offsets + 16, _mm512_extracti32x4_epi32(compressed, 1), base);
    store_offset_lane(offsets + 32, _mm512_extracti32x4_epi32(compressed, 2), base);
    auto count = static_cast<std::size_t>(std::popcount(mask));
    if (count > 48) [[unlikely]] store_offset_lane(offsets + 48, _mm512_extracti32x4_epi32(compressed, 3), base);
    return count;
  }

  // Each 16- or 64-bit lane shifted by n bits.
  template <int n>
  TIERS_AVX512 static vec shift_left16(vec a) {
    return {_mm512_slli_epi16(a.v, n)};
  }
  template <int n>
  TIERS_AVX512 static vec shift_left64(vec a) {
    return {_mm512_slli_epi64(a.v, n)};
  }
  // Byte i is byte index[i] % 64 of v (vpermb); with a mask, zero where it
  // is clear.
  TIERS_AVX512 static vec permute(vec index, vec v) { return {_mm512_permutexvar_epi8(index.v, v.v)}; }
  TIERS_AVX512 static vec permute_where(mask m, vec index, vec v) {
    return {_mm512_maskz_permutexvar_epi8(m, index.v, v.v)};
  }
  // Byte i of each 8-byte lane: how many of the lane's bytes have bit i
  // (each lane an 8x8 bit matrix turned by vgf2p8affineqb, then counted).
  TIERS_AVX512 static vec count_bit_columns(vec rows) {
    const __m512i columns = _mm512_set1_epi64(0x8040201008040201);  // byte i: bit i
    return {_mm512_popcnt_epi8(_mm512_gf2p8affine_epi64_epi8(columns, rows.v, 0))};
  }
  // The sum of each 8-byte lane's bytes, in the lane.
  TIERS_AVX512 static vec lane_sums(vec v) { return {_mm512_sad_epu8(v.v, _mm512_setzero_si512())}; }

  // Byte i is byte index[i] of a and b side by side (bit 6 picks b), zero
  // where m is clear.
  TIERS_AVX512 static vec permute2_where(mask m, vec a, vec index, vec b) {
    return {_mm512_maskz_permutex2var_epi8(m, a.v, index.v, b.v)};
  }
  // The same for 64-bit lanes (0 to 15; bit 3 picks b), without a mask.
  TIERS_AVX512 static vec permute2_64(vec a, vec index, vec b) { return {_mm512_permutex2var_epi64(a.v, index.v, b.v)}; }
  // 64-bit lanes: added; shifted right by n; the low 32 bits of each times
  // the low 32 bits of m's.
  TIERS_AVX512 static vec add64(vec a, vec b) { return {_mm512_add_epi64(a.v, b.v)}; }
  TIERS_AVX512 static vec shift_right64(vec a, unsigned n) { return {_mm512_srli_epi64(a.v, n)}; }
  TIERS_AVX512 static vec mul_low32(vec a, std::uint64_t m) { return {_mm512_mul_epu32(a.v, _mm512_set1_epi64(static_cast<long long>(m)))}; }
  // Bit 8j + i: bit index[8j + i] % 64 of 64-bit lane j of words (vpshufbitqmb).
  TIERS_AVX512 static std::uint64_t bit_gather(vec words, vec index) { return _mm512_bitshuffle_epi64_mask(words.v, index.v); }
  // The bits of x where `where` is set, packed to the bottom (pext).
  TIERS_AVX512 static std::uint64_t extract(std::uint64_t x, std::uint64_t where) { return _pext_u64(x, where); }
  // The first 32 bytes at from, stored at to.
  TIERS_AVX512 static void copy32(void* to, const void* from) {
    _mm256_storeu_si256(static_cast<__m256i*>(to), _mm256_loadu_si256(static_cast<const __m256i*>(from)));
  }

  // b where m is set, a elsewhere.
  TIERS_AVX512 static vec select(mask m, vec a, vec b) { return {_mm512_mask_mov_epi8(a.v, m, b.v)}; }
  // Byte i is byte index[i] of a and b side by side (0 to 127; bit 6 picks b).
  TIERS_AVX512 static vec permute2(vec a, vec index, vec b) { return {_mm512_permutex2var_epi8(a.v, index.v, b.v)}; }
  // The bytes where m is set, moved to the front in their order; zeros after.
  TIERS_AVX512 static vec compress(mask m, vec v) { return {_mm512_maskz_compress_epi8(m, v.v)}; }
  // The low bits of x, one to each set bit of where in turn (pdep).
  TIERS_AVX512 static std::uint64_t deposit(std::uint64_t x, std::uint64_t where) { return _pdep_u64(x, where); }
};

static_assert(primitives<avx512>);

// The eight 32-bit lanes of avx2.h, with what AVX-512 (VL) adds for them:
// compares into a mask, bit i for lane i.
struct avx512_lanes32 : avx2_lanes32 {
  TIERS_AVX512 static unsigned at_most(vec a, vec b) { return _mm256_cmple_epu32_mask(a.v, b.v); }
  TIERS_AVX512 static unsigned above(vec a, vec b) { return _mm256_cmpgt_epu32_mask(a.v, b.v); }
  // The two sets of lanes side by side in a 512-bit vector.
  TIERS_AVX512 static avx512::vec join(vec low, vec high) {
    return {_mm512_inserti64x4(_mm512_castsi256_si512(low.v), high.v, 1)};
  }
};

}  // namespace tiers

#endif  // TIERS_X86
