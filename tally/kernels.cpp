// The tally's kernels, one per instruction-set tier, and the list the tally
// chooses from. The vector kernels count whole vectors into the totals and
// leave the last few bytes of a block to the scalar count by tables
// (tally.cpp), which is also the scalar tier's kernel.
#include <array>

#include "tally.h"

// The NEON kernel is left out on AArch64, as SSE2's is on x86-64: 16 bytes
// a compare count at about the scalar tables' speed (llvm-mca on traces of
// whole runs, bench/neon-estimate.sh: 0.76 times it on Neoverse N1, 1.15
// times on Cortex-A72). It is exact on every test of the tiers;
// DOSTEXT_SLOW_NEON_KERNELS builds it, for the estimate.
#if defined(TIERS_NEON) && defined(DOSTEXT_SLOW_NEON_KERNELS)
#define TALLY_NEON 1
#endif

#if defined(TIERS_X86)
#include <immintrin.h>

#include "avx2.h"
#include "avx512.h"
#elif defined(TALLY_NEON)
#include "neon.h"
#endif

namespace tally {
namespace {

#if defined(TIERS_X86) || defined(TALLY_NEON)

// AVX2 (and any tier of byte compares): each letter compared with every
// byte, the matches counted in byte counters. A pass takes 6 or 7 letters,
// so that their counters and letters stay in the 16 registers, over at most
// 255 vectors, after which its counters are summed into the totals before
// any can pass 255. In text mode the last pass also counts the carriage
// returns, among the bytes as read. Upper case is folded to lower (no other
// byte becomes a letter).
template <class isa, std::size_t letters, bool with_returns = false>
TIERS_RULE void count_pass(const unsigned char* p, std::size_t vectors, std::size_t first, count_table& totals,
                       std::uint64_t* returns = nullptr) {
  using vec = typename isa::vec;
  vec counters[letters];
  for (vec& c : counters) c = isa::zero();
  vec crs = isa::zero();
  for (std::size_t v = 0; v < vectors; ++v) {
    vec bytes = isa::load(p + v * isa::width);
    vec folded = isa::bit_or(bytes, isa::splat(0x20));
    if constexpr (with_returns) crs = isa::count_where(crs, isa::eq(bytes, carriage_return));
#pragma GCC unroll 7
    for (std::size_t i = 0; i < letters; ++i)
      counters[i] = isa::count_where(counters[i], isa::eq(folded, static_cast<char>('a' + first + i)));
  }
  for (std::size_t i = 0; i < letters; ++i) totals[first + i] += isa::sum_bytes(counters[i]);
  if constexpr (with_returns) *returns += isa::sum_bytes(crs);
}

template <class isa, bool text_mode>
TIERS_RULE std::size_t count_vectors_by_compares(const unsigned char* text, std::size_t size, count_table& totals,
                                             std::uint64_t& returns) {
  std::size_t done = 0;
  while (size - done >= isa::width) {
    std::size_t vectors = (size - done) / isa::width;
    if (vectors > 255) vectors = 255;
    count_pass<isa, 7>(text + done, vectors, 0, totals);
    count_pass<isa, 7>(text + done, vectors, 7, totals);
    count_pass<isa, 6>(text + done, vectors, 14, totals);
    count_pass<isa, 6, text_mode>(text + done, vectors, 20, totals, &returns);
    done += vectors * isa::width;
  }
  return done;
}

#endif  // TIERS_X86 || TALLY_NEON

#if defined(TIERS_X86)

TIERS_AVX2 TIERS_KERNEL std::uint64_t count_text_avx2(const unsigned char* text, std::size_t size, byte_counts& counts) {
  std::uint64_t returns = 0;
  std::size_t done = count_vectors_by_compares<tiers::avx2, true>(text, size, counts.totals, returns);
  return returns + count_by_bytes(text + done, size - done, counts);
}

TIERS_AVX2 TIERS_KERNEL void count_avx2(const unsigned char* text, std::size_t size, byte_counts& counts) {
  std::uint64_t uncounted = 0;
  std::size_t done = count_vectors_by_compares<tiers::avx2, false>(text, size, counts.totals, uncounted);
  count_by_bytes(text + done, size - done, counts);
}

// AVX-512 with GFNI: the letters in four groups of eight. For each group,
// vpermb maps every byte to the bit of its letter within the group (the low
// six bits tell the 52 letters apart; the mask keeps the bytes 0x40 to 0x7F,
// where they lie), so that each 8-byte lane is an 8x8 bit matrix, one row a
// byte; vgf2p8affineqb, with that matrix as its matrix, turns it into one
// column a byte, the bytes of one letter, and vpopcntb counts them. Byte
// counters take at most 8 a vector: 31 vectors, then they are widened into
// 16-bit counters, which are summed into the totals before 256 such rounds.
struct group_tables {
  alignas(64) std::uint8_t bit[4][64];
};

constexpr group_tables make_group_tables() {
  group_tables t{};
  for (std::size_t letter = 0; letter < letter_count; ++letter) {
    auto bit = static_cast<std::uint8_t>(1u << (letter % 8));
    t.bit[letter / 8][('A' + letter) & 0x3F] = bit;
    t.bit[letter / 8][('a' + letter) & 0x3F] = bit;
  }
  return t;
}

constexpr group_tables groups = make_group_tables();

// Byte i of each lane of 16-bit counters, i from first (the low or high
// byte of each 16-bit lane), summed into the totals of its group's letters.
inline void add_wide(const std::uint16_t (&wide)[32], std::size_t group, std::size_t first, count_table& totals) {
  for (std::size_t lane = 0; lane < 32; ++lane) {
    std::size_t letter = group * 8 + (2 * lane + first) % 8;
    if (letter < letter_count) totals[letter] += wide[lane];
  }
}

// Whole vectors only; in text mode the carriage returns are counted too.
template <bool text_mode>
TIERS_AVX512 TIERS_KERNEL std::size_t count_vectors_avx512(const unsigned char* text, std::size_t size,
                                                                count_table& totals, std::uint64_t& returns) {
  const __m512i columns = _mm512_set1_epi64(0x8040201008040201);  // byte i: bit i
  const __m512i high_bits = _mm512_set1_epi8(static_cast<char>(0xC0)), ascii_letters = _mm512_set1_epi8(0x40);
  const __m512i low_bytes = _mm512_set1_epi16(0x00FF);
  const __m512i crs = _mm512_set1_epi8(carriage_return);
  __m512i table[4];
  for (std::size_t g = 0; g < 4; ++g) table[g] = _mm512_load_si512(groups.bit[g]);
  std::size_t done = 0;
  while (size - done >= 64) {
    __m512i wide[4][2];
    for (auto& w : wide) w[0] = w[1] = _mm512_setzero_si512();
    for (int round = 0; round < 256 && size - done >= 64; ++round) {
      std::size_t vectors = (size - done) / 64;
      if (vectors > 31) vectors = 31;
      __m512i counters[4];
      for (__m512i& c : counters) c = _mm512_setzero_si512();
      for (std::size_t v = 0; v < vectors; ++v) {
        __m512i bytes = _mm512_loadu_si512(text + done + 64 * v);
        if constexpr (text_mode)
          returns += static_cast<std::uint64_t>(__builtin_popcountll(_mm512_cmpeq_epi8_mask(bytes, crs)));
        __mmask64 in_range = _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, high_bits), ascii_letters);
        for (std::size_t g = 0; g < 4; ++g) {
          __m512i rows = _mm512_maskz_permutexvar_epi8(in_range, bytes, table[g]);
          __m512i by_letter = _mm512_gf2p8affine_epi64_epi8(columns, rows, 0);
          counters[g] = _mm512_add_epi8(counters[g], _mm512_popcnt_epi8(by_letter));
        }
      }
      for (std::size_t g = 0; g < 4; ++g) {
        wide[g][0] = _mm512_add_epi16(wide[g][0], _mm512_and_si512(counters[g], low_bytes));
        wide[g][1] = _mm512_add_epi16(wide[g][1], _mm512_srli_epi16(counters[g], 8));
      }
      done += vectors * 64;
    }
    for (std::size_t g = 0; g < 4; ++g) {
      for (std::size_t first = 0; first < 2; ++first) {
        alignas(64) std::uint16_t lanes[32];
        _mm512_store_si512(lanes, wide[g][first]);
        add_wide(lanes, g, first, totals);
      }
    }
  }
  return done;
}

std::uint64_t count_text_avx512(const unsigned char* text, std::size_t size, byte_counts& counts) {
  std::uint64_t returns = 0;
  std::size_t done = count_vectors_avx512<true>(text, size, counts.totals, returns);
  return returns + count_by_bytes(text + done, size - done, counts);
}

void count_avx512(const unsigned char* text, std::size_t size, byte_counts& counts) {
  std::uint64_t uncounted = 0;
  std::size_t done = count_vectors_avx512<false>(text, size, counts.totals, uncounted);
  count_by_bytes(text + done, size - done, counts);
}

#elif defined(TALLY_NEON)

TIERS_KERNEL std::uint64_t count_text_neon(const unsigned char* text, std::size_t size, byte_counts& counts) {
  std::uint64_t returns = 0;
  std::size_t done = count_vectors_by_compares<tiers::neon, true>(text, size, counts.totals, returns);
  return returns + count_by_bytes(text + done, size - done, counts);
}

TIERS_KERNEL void count_neon(const unsigned char* text, std::size_t size, byte_counts& counts) {
  std::uint64_t uncounted = 0;
  std::size_t done = count_vectors_by_compares<tiers::neon, false>(text, size, counts.totals, uncounted);
  count_by_bytes(text + done, size - done, counts);
}

#endif  // TALLY_NEON

void count_scalar(const unsigned char* text, std::size_t size, byte_counts& counts) {
  count_by_bytes(text, size, counts);
}

using tiers::of_tier;
using tiers::tier;

constexpr std::array kernels = {
#if defined(TIERS_X86)
    of_tier(tier::avx512, count_kernel{count_avx512, count_text_avx512}),
    of_tier(tier::avx2, count_kernel{count_avx2, count_text_avx2}),
#elif defined(TALLY_NEON)
    of_tier(tier::neon, count_kernel{count_neon, count_text_neon}),
#endif
    of_tier(tier::scalar, count_kernel{count_scalar, count_by_bytes}),
};
static_assert(tiers::ends_with_scalar(kernels));

}  // namespace

tiers::offers built_tiers() { return tiers::offers_of(kernels); }

const tiers::kernel<count_kernel>& choose_kernel(std::optional<tiers::tier> wanted) {
  return tiers::choose(kernels, tiers::this_cpu(), wanted ? wanted : tiers::fixed_tier);
}

}  // namespace tally
