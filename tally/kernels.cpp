// The tally's kernels, one per instruction-set tier, and the list the tally
// chooses from. The vector kernels count into the totals: AVX-512's every
// byte, the last short vector by a masked load, and in text mode it finds
// the Ctrl-Z itself; AVX2's every byte, the last short chunk from a copy.
// The scalar count by tables (tally.cpp) is the scalar tier's kernel.
#include <array>
#include <bit>
#include <cstring>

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

#if defined(TALLY_NEON)

// Any tier of byte compares (NEON): each letter compared with every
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

#endif  // TALLY_NEON

#if defined(TIERS_X86)

// A vector kernel counts a chunk that holds the text's Ctrl-Z whole: what
// it holds from the first Ctrl-Z on, as the scalar count counts it, is
// taken back from the totals. Its end is the text's end in the chunk.
struct taken_back {
  const unsigned char* end;
  std::uint64_t returns;
};

taken_back take_back(const unsigned char* chunk, std::size_t size, count_table& totals) {
  const auto* end = static_cast<const unsigned char*>(std::memchr(chunk, end_of_text, size));
  byte_counts behind;
  const std::uint64_t returns = count_by_bytes(end, static_cast<std::size_t>(chunk + size - end), behind);
  count_table taken{};
  add_letters(behind, taken);
  for (std::size_t i = 0; i < letter_count; ++i) totals[i] -= taken[i];
  return {end, returns};
}

// AVX2: a positional count, each letter's bytes as one bit of a byte.
// Folded to lower case, a letter is 0x61 to 0x7A: its high half tells a to
// o (6) from p to z (7), its low half the letter. vpshufb maps the low half
// to the letter's bit in one of four groups of up to eight letters (a-h,
// i-o, p-w, x-z), and gives zero for an index with its top bit set; each
// byte's index has it unless the byte is of the group's high half. A
// group's bits of a chunk of 32 vectors are added bit by bit in carry-save
// adders (Harley and Seal's scheme, as in the positional population counts
// of Klarqvist, Mula and Lemire), which keep the running sum's 1s, 2s, 4s,
// 8s and 16s of each bit; the 32s that carry out of a chunk are counted by
// popcnt, a bit position at a time. About 32 vector operations a vector,
// against 62 for a compare per letter. The groups go in pairs of the same
// high half, which share their indexes: so their adders interleave, and
// few of their sums leave the 16 registers, which four groups' sums at once
// would not fit.
struct avx2_letter_groups {
  alignas(32) std::uint8_t bit[4][32];
};

// Bit j of group g's bytes is the letter group_first[g] + j.
constexpr std::size_t group_first[5] = {0, 8, 15, 23, letter_count};

constexpr avx2_letter_groups make_avx2_letter_groups() {
  avx2_letter_groups t{};
  for (std::size_t letter = 0; letter < letter_count; ++letter) {
    std::size_t group = 0;
    while (letter >= group_first[group + 1]) ++group;
    const std::size_t low = ('a' + letter) & 0x0F;
    const auto bit = static_cast<std::uint8_t>(1u << (letter - group_first[group]));
    t.bit[group][low] = t.bit[group][low + 16] = bit;  // vpshufb looks up within each 16-byte lane
  }
  return t;
}

constexpr avx2_letter_groups avx2_groups = make_avx2_letter_groups();

// A group's running sum, bit by bit: its 1s, 2s, 4s, 8s and 16s.
struct bit_sums {
  __m256i ones, twos, fours, eights, sixteens;
};

// A carry-save adder: sum + a + b, bit by bit, leaves the low bit in sum
// and returns the carry (the majority of the three bits).
TIERS_AVX2 TIERS_RULE __m256i add_carry_save(__m256i& sum, __m256i a, __m256i b) {
  const __m256i a_sum = _mm256_xor_si256(a, sum), b_sum = _mm256_xor_si256(b, sum);
  const __m256i carry = _mm256_xor_si256(_mm256_and_si256(a_sum, b_sum), sum);
  sum = _mm256_xor_si256(a_sum, b);
  return carry;
}

// The same for two groups at once.
struct group_pair {
  __m256i first, second;
};

TIERS_AVX2 TIERS_RULE group_pair add_carry_save(__m256i& first_sum, __m256i& second_sum, group_pair x, group_pair y) {
  return {add_carry_save(first_sum, x.first, y.first), add_carry_save(second_sum, x.second, y.second)};
}

// Two groups of letters of the same high half (0x60 or 0x70 folded) over a
// chunk: their bits added into their sums, and in text mode (the pass of
// the 0x70s) the carriage returns counted among the bytes as read, and
// where the bytes are Ctrl-Z noted (any vector's, in one: only whether
// there is one matters here).
template <unsigned high, bool with_text>
struct avx2_pair_pass {
  const unsigned char* chunk;
  __m256i first_bits, second_bits;
  __m256i& returns;
  __m256i& ends;

  TIERS_AVX2 TIERS_RULE group_pair bits(std::size_t v) const {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + 32 * v));
    if constexpr (with_text) {
      returns = _mm256_sub_epi8(returns, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(carriage_return)));
      ends = _mm256_or_si256(ends, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(end_of_text)));
    }
    // Less the high half with signed saturation, the folded bytes of that
    // half are 0x00 to 0x0F, those below it negative, and the bytes from
    // 0x80 stay negative; those above 0x6F come to 0x10 to 0x1F, which the
    // unsigned saturating add then makes negative as well.
    const __m256i folded = _mm256_or_si256(bytes, _mm256_set1_epi8(0x20));
    __m256i index = _mm256_subs_epi8(folded, _mm256_set1_epi8(static_cast<char>(high)));
    if constexpr (high == 0x60) index = _mm256_adds_epu8(index, _mm256_set1_epi8(0x70));
    return {_mm256_shuffle_epi8(first_bits, index), _mm256_shuffle_epi8(second_bits, index)};
  }
  // The carries out of each sum, of 2, 4, ... 32 vectors from v.
  TIERS_AVX2 TIERS_RULE group_pair twos(bit_sums& a, bit_sums& b, std::size_t v) const {
    return add_carry_save(a.ones, b.ones, bits(v), bits(v + 1));
  }
  TIERS_AVX2 TIERS_RULE group_pair fours(bit_sums& a, bit_sums& b, std::size_t v) const {
    return add_carry_save(a.twos, b.twos, twos(a, b, v), twos(a, b, v + 2));
  }
  TIERS_AVX2 TIERS_RULE group_pair eights(bit_sums& a, bit_sums& b, std::size_t v) const {
    return add_carry_save(a.fours, b.fours, fours(a, b, v), fours(a, b, v + 4));
  }
  TIERS_AVX2 TIERS_RULE group_pair sixteens(bit_sums& a, bit_sums& b, std::size_t v) const {
    return add_carry_save(a.eights, b.eights, eights(a, b, v), eights(a, b, v + 8));
  }
  TIERS_AVX2 TIERS_RULE group_pair thirty_twos(bit_sums& a, bit_sums& b) const {
    return add_carry_save(a.sixteens, b.sixteens, sixteens(a, b, 0), sixteens(a, b, 16));
  }
};


// Each bit position of a group's vector, counted weight times into its
// letter's total: bit j is the top bit of each byte after a shift by 7 - j.
template <std::size_t group>
TIERS_AVX2 TIERS_RULE void add_bits(__m256i bits, std::uint64_t weight, count_table& totals) {
  constexpr std::size_t first = group_first[group], letters = group_first[group + 1] - first;
  bits = _mm256_slli_epi16(bits, 8 - letters);  // bit letters - 1 to the top; no bit comes in from below
  for (std::size_t j = letters; j-- > 0;) {
    const auto top = static_cast<std::uint32_t>(_mm256_movemask_epi8(bits));
    totals[first + j] += weight * static_cast<std::uint64_t>(std::popcount(top));
    bits = _mm256_add_epi8(bits, bits);
  }
}

template <std::size_t group>
TIERS_AVX2 TIERS_RULE void add_sums(const bit_sums& sums, count_table& totals) {
  add_bits<group>(sums.ones, 1, totals);
  add_bits<group>(sums.twos, 2, totals);
  add_bits<group>(sums.fours, 4, totals);
  add_bits<group>(sums.eights, 8, totals);
  add_bits<group>(sums.sixteens, 16, totals);
}

// The text in chunks of 32 vectors; the last, short one from a copy with
// zeros after it, which are neither letters, carriage returns nor Ctrl-Z.
// In text mode a chunk that holds a Ctrl-Z is the last.
template <bool text_mode>
TIERS_AVX2 TIERS_RULE counted_text count_avx2_positional(const unsigned char* text, std::size_t size,
                                                        count_table& totals) {
  bit_sums sums[4];
  for (bit_sums& s : sums) s.ones = s.twos = s.fours = s.eights = s.sixteens = _mm256_setzero_si256();
  __m256i group_bits[4];
  for (std::size_t g = 0; g < 4; ++g)
    group_bits[g] = _mm256_load_si256(reinterpret_cast<const __m256i*>(avx2_groups.bit[g]));
  std::uint64_t returns = 0;
  __m256i return_counters = _mm256_setzero_si256(), ends = _mm256_setzero_si256();
  constexpr std::size_t chunks_per_sum = avx2_chunks_per_return_sum;
  std::size_t chunks_since_sum = 0;
  alignas(32) unsigned char last[avx2_chunk_bytes];
  const unsigned char* chunk = text;
  std::size_t done = 0;
  for (; done < size; done += avx2_chunk_bytes) {
    chunk = text + done;
    if (size - done < avx2_chunk_bytes) {
      std::memset(last, 0, sizeof last);
      std::memcpy(last, chunk, size - done);
      chunk = last;
    }
    const group_pair a_to_o = avx2_pair_pass<0x60, false>{chunk, group_bits[0], group_bits[1], return_counters, ends}
                                  .thirty_twos(sums[0], sums[1]);
    add_bits<0>(a_to_o.first, 32, totals);
    add_bits<1>(a_to_o.second, 32, totals);
    const group_pair p_to_z = avx2_pair_pass<0x70, text_mode>{chunk, group_bits[2], group_bits[3], return_counters,
                                                              ends}
                                  .thirty_twos(sums[2], sums[3]);
    add_bits<2>(p_to_z.first, 32, totals);
    add_bits<3>(p_to_z.second, 32, totals);
    if (text_mode && ++chunks_since_sum == chunks_per_sum) {
      returns += tiers::avx2::sum_bytes({return_counters});
      return_counters = _mm256_setzero_si256();
      chunks_since_sum = 0;
    }
    if (text_mode && !_mm256_testz_si256(ends, ends)) break;
  }
  add_sums<0>(sums[0], totals);
  add_sums<1>(sums[1], totals);
  add_sums<2>(sums[2], totals);
  add_sums<3>(sums[3], totals);
  returns += tiers::avx2::sum_bytes({return_counters});
  if (text_mode && done < size) {
    const taken_back behind = take_back(chunk, size - done < avx2_chunk_bytes ? size - done : avx2_chunk_bytes, totals);
    return {done + static_cast<std::size_t>(behind.end - chunk), returns - behind.returns, true};
  }
  return {size, returns, false};
}

TIERS_AVX2 TIERS_KERNEL counted_text count_text_avx2(const unsigned char* text, std::size_t size,
                                                     byte_counts& counts) {
  return count_avx2_positional<true>(text, size, counts.totals);
}

TIERS_AVX2 TIERS_KERNEL void count_avx2(const unsigned char* text, std::size_t size, byte_counts& counts) {
  count_avx2_positional<false>(text, size, counts.totals);
}

// gcc 12's AVX-512 intrinsics leave their unused pass-through operands
// uninitialised on purpose.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

// AVX-512 with VBMI and GFNI: the positional count of AVX2 on 64-byte
// vectors. vpermb maps every byte to the bit of its letter in one of four
// groups of eight (its low six bits tell the 52 letters apart; the mask
// keeps the bytes 0x40 to 0x7F, where they lie). A group's bits of a chunk
// of 16 vectors are added in carry-save adders, one vpternlogq for the sum
// and one for the carry; what carries out of a chunk, its 16s, is turned by
// vgf2p8affineqb from one byte a row into one byte a letter (each 8-byte
// lane an 8x8 bit matrix) and counted by vpopcntb into byte counters:
// about 16 vector operations a vector, where turning and counting every
// vector would take 19. A block is counted in two passes, each for two
// groups, so that their sums stay in the 32 registers (one pass for all
// four would spill them); the
// second reads the block again from the second-level cache, where the read
// left it. In text mode the first pass also counts the carriage returns
// and looks for a Ctrl-Z; it ends with the chunk that holds one, which is
// counted whole, and what that chunk holds from the Ctrl-Z on is then
// taken back.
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

// Byte 8i + j of a transposed vector is byte 8j + i: letter i of every lane.
struct byte_transpose {
  alignas(64) std::uint8_t index[64];
};

constexpr byte_transpose make_byte_transpose() {
  byte_transpose t{};
  for (std::size_t i = 0; i < 64; ++i) t.index[i] = static_cast<std::uint8_t>(i % 8 * 8 + i / 8);
  return t;
}

constexpr byte_transpose transpose = make_byte_transpose();


// A group's running sum, bit by bit: its 1s, 2s, 4s and 8s.
struct wide_bit_sums {
  __m512i ones, twos, fours, eights;
};

struct wide_pair {
  __m512i first, second;
};

TIERS_AVX512 TIERS_RULE __m512i add_carry_save(__m512i& sum, __m512i a, __m512i b) {
  const __m512i carry = _mm512_ternarylogic_epi64(sum, a, b, 0xE8);  // the majority of the three
  sum = _mm512_ternarylogic_epi64(sum, a, b, 0x96);                   // their exclusive or
  return carry;
}

TIERS_AVX512 TIERS_RULE wide_pair add_carry_save(__m512i& first_sum, __m512i& second_sum, wide_pair x, wide_pair y) {
  return {add_carry_save(first_sum, x.first, y.first), add_carry_save(second_sum, x.second, y.second)};
}

TIERS_AVX512 TIERS_RULE __mmask64 ascii_letter_range(__m512i bytes) {
  return _mm512_cmpgt_epi8_mask(bytes, _mm512_set1_epi8(0x3F));  // 0x40 to 0x7F
}

// Two groups of letters over a chunk; with_text for the pass that counts
// the carriage returns and notes where the chunk's bytes are Ctrl-Z (any
// vector's, in one mask: only whether there is one matters here).
template <bool with_text>
struct avx512_pair_pass {
  const unsigned char* chunk;
  __m512i first_table, second_table;
  std::uint64_t& returns;
  std::uint64_t& ends;

  TIERS_AVX512 TIERS_RULE wide_pair bits(std::size_t v) const {
    const __m512i bytes = _mm512_loadu_si512(chunk + 64 * v);
    if constexpr (with_text) {
      returns += static_cast<std::uint64_t>(
          std::popcount(_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(carriage_return))));
      ends |= _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(end_of_text));
    }
    const __mmask64 in_range = ascii_letter_range(bytes);
    return {_mm512_maskz_permutexvar_epi8(in_range, bytes, first_table),
            _mm512_maskz_permutexvar_epi8(in_range, bytes, second_table)};
  }
  TIERS_AVX512 TIERS_RULE wide_pair twos(wide_bit_sums& a, wide_bit_sums& b, std::size_t v) const {
    return add_carry_save(a.ones, b.ones, bits(v), bits(v + 1));
  }
  TIERS_AVX512 TIERS_RULE wide_pair fours(wide_bit_sums& a, wide_bit_sums& b, std::size_t v) const {
    return add_carry_save(a.twos, b.twos, twos(a, b, v), twos(a, b, v + 2));
  }
  TIERS_AVX512 TIERS_RULE wide_pair eights(wide_bit_sums& a, wide_bit_sums& b, std::size_t v) const {
    return add_carry_save(a.fours, b.fours, fours(a, b, v), fours(a, b, v + 4));
  }
  TIERS_AVX512 TIERS_RULE wide_pair sixteens(wide_bit_sums& a, wide_bit_sums& b) const {
    return add_carry_save(a.eights, b.eights, eights(a, b, 0), eights(a, b, 8));
  }
};

// One byte a row of letter bits into one byte a letter, counted: byte i of
// each 8-byte lane is how many of the lane's bytes had bit i.
TIERS_AVX512 TIERS_RULE __m512i letter_bytes(__m512i rows) {
  const __m512i columns = _mm512_set1_epi64(0x8040201008040201);  // byte i: bit i
  return _mm512_popcnt_epi8(_mm512_gf2p8affine_epi64_epi8(columns, rows, 0));
}

// Byte counters of a group's letters, byte i of each lane for letter i,
// summed over the lanes: 64-bit lane i for letter i.
TIERS_AVX512 TIERS_RULE __m512i letter_sums(__m512i counters) {
  const __m512i by_letter = _mm512_permutexvar_epi8(_mm512_load_si512(transpose.index), counters);
  return _mm512_sad_epu8(by_letter, _mm512_setzero_si512());
}

// A group's bit sums, weighted, as byte counters (at most 8 + 16 + 32 + 64).
TIERS_AVX512 TIERS_RULE __m512i weighted_counters(const wide_bit_sums& sums) {
  // A byte's count is at most 8, so that a shift within 16 bits moves
  // nothing into the next byte.
  __m512i counters = letter_bytes(sums.ones);
  counters = _mm512_add_epi8(counters, _mm512_slli_epi16(letter_bytes(sums.twos), 1));
  counters = _mm512_add_epi8(counters, _mm512_slli_epi16(letter_bytes(sums.fours), 2));
  return _mm512_add_epi8(counters, _mm512_slli_epi16(letter_bytes(sums.eights), 3));
}

TIERS_AVX512 TIERS_RULE void add_letter_sums(__m512i sums, std::size_t group, count_table& totals) {
  alignas(64) std::uint64_t lanes[8];
  _mm512_store_si512(lanes, sums);
  for (std::size_t i = 0; i < 8 && group * 8 + i < letter_count; ++i) totals[group * 8 + i] += lanes[i];
}

struct chunks_counted {
  std::size_t size;
  bool ended;  // by a Ctrl-Z in the last chunk
};

// The block's whole chunks for the groups from group on; with_text to count
// the carriage returns too and stop after a chunk that holds a Ctrl-Z. The
// 16s are counted in bytes (at most 8 a chunk: 31 chunks), then summed.
template <bool with_text>
TIERS_AVX512 TIERS_RULE chunks_counted count_chunks(const unsigned char* text, std::size_t size, std::size_t group,
                                                    std::uint64_t& returns, count_table& totals) {
  const __m512i first_table = _mm512_load_si512(groups.bit[group]);
  const __m512i second_table = _mm512_load_si512(groups.bit[group + 1]);
  wide_bit_sums a{}, b{};  // zeros
  __m512i first_sixteens = _mm512_setzero_si512(), second_sixteens = _mm512_setzero_si512();
  // The byte counters summed into the totals: rarely, so that the sums
  // need no registers of their own.
  const auto add_counters = [&]() TIERS_AVX512 TIERS_RULE_LAMBDA {
    add_letter_sums(_mm512_slli_epi64(letter_sums(first_sixteens), 4), group, totals);
    add_letter_sums(_mm512_slli_epi64(letter_sums(second_sixteens), 4), group + 1, totals);
    first_sixteens = second_sixteens = _mm512_setzero_si512();
  };
  std::size_t done = 0, chunks_in_bytes = 0;
  std::uint64_t ends = 0;
  while (size - done >= avx512_chunk_bytes && ends == 0) {
    const wide_pair sixteens =
        avx512_pair_pass<with_text>{text + done, first_table, second_table, returns, ends}.sixteens(a, b);
    first_sixteens = _mm512_add_epi8(first_sixteens, letter_bytes(sixteens.first));
    second_sixteens = _mm512_add_epi8(second_sixteens, letter_bytes(sixteens.second));
    if (++chunks_in_bytes == 31) {
      add_counters();
      chunks_in_bytes = 0;
    }
    done += avx512_chunk_bytes;
  }
  add_counters();
  add_letter_sums(letter_sums(weighted_counters(a)), group, totals);
  add_letter_sums(letter_sums(weighted_counters(b)), group + 1, totals);
  return {done, ends != 0};
}

// The whole chunks, then the last vectors one at a time, the last, short
// one by a masked load (zeros are neither letters, returns nor Ctrl-Z).
template <bool text_mode>
TIERS_AVX512 TIERS_RULE counted_text count_avx512_positional(const unsigned char* text, std::size_t size,
                                                             count_table& totals) {
  std::uint64_t returns = 0;
  const chunks_counted chunks = count_chunks<text_mode>(text, size, 2, returns, totals);
  count_chunks<false>(text, chunks.size, 0, returns, totals);
  if (text_mode && chunks.ended) {
    const taken_back behind = take_back(text + chunks.size - avx512_chunk_bytes, avx512_chunk_bytes, totals);
    return {static_cast<std::size_t>(behind.end - text), returns - behind.returns, true};
  }
  __m512i counters[4], table[4];  // counters: at most 16 vectors of 8 a lane
  for (std::size_t g = 0; g < 4; ++g) {
    counters[g] = _mm512_setzero_si512();
    table[g] = _mm512_load_si512(groups.bit[g]);
  }
  std::size_t done = chunks.size;
  bool ended = false;
  while (!ended && done < size) {
    std::size_t n = size - done < 64 ? size - done : 64;
    __mmask64 kept = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(n));
    __m512i bytes = _mm512_maskz_loadu_epi8(kept, text + done);
    if constexpr (text_mode) {
      const __mmask64 ends = _mm512_mask_cmpeq_epi8_mask(kept, bytes, _mm512_set1_epi8(end_of_text));
      if (ends != 0) {
        n = static_cast<std::size_t>(std::countr_zero(ends));
        kept = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(n));  // the bytes before it
        bytes = _mm512_maskz_mov_epi8(kept, bytes);
        ended = true;
      }
      returns += static_cast<std::uint64_t>(
          std::popcount(_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(carriage_return))));
    }
    const __mmask64 in_range = ascii_letter_range(bytes);
    for (std::size_t g = 0; g < 4; ++g) {
      const __m512i rows = _mm512_maskz_permutexvar_epi8(in_range, bytes, table[g]);
      counters[g] = _mm512_add_epi8(counters[g], letter_bytes(rows));
    }
    done += n;
  }
  for (std::size_t g = 0; g < 4; ++g) add_letter_sums(letter_sums(counters[g]), g, totals);
  return {done, returns, ended};
}

TIERS_AVX512 TIERS_KERNEL counted_text count_text_avx512(const unsigned char* text, std::size_t size,
                                                         byte_counts& counts) {
  return count_avx512_positional<true>(text, size, counts.totals);
}

TIERS_AVX512 TIERS_KERNEL void count_avx512(const unsigned char* text, std::size_t size, byte_counts& counts) {
  count_avx512_positional<false>(text, size, counts.totals);
}

#pragma GCC diagnostic pop

#elif defined(TALLY_NEON)

TIERS_KERNEL std::uint64_t count_returns_neon(const unsigned char* text, std::size_t size, byte_counts& counts) {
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

// A kernel that counts a text's carriage returns with its letters, given
// the block cut at its Ctrl-Z.
template <std::uint64_t (*count_returns)(const unsigned char*, std::size_t, byte_counts&)>
counted_text count_to_ctrl_z(const unsigned char* raw, std::size_t size, byte_counts& counts) {
  const void* end = std::memchr(raw, end_of_text, size);
  const std::size_t length = end ? static_cast<std::size_t>(static_cast<const unsigned char*>(end) - raw) : size;
  return {length, count_returns(raw, length, counts), end != nullptr};
}

using tiers::of_tier;
using tiers::tier;

constexpr std::array kernels = {
#if defined(TIERS_X86)
    of_tier(tier::avx512, count_kernel{count_avx512, count_text_avx512}),
    of_tier(tier::avx2, count_kernel{count_avx2, count_text_avx2}),
#elif defined(TALLY_NEON)
    of_tier(tier::neon, count_kernel{count_neon, count_to_ctrl_z<count_returns_neon>}),
#endif
    of_tier(tier::scalar, count_kernel{count_scalar, count_to_ctrl_z<count_by_bytes>}),
};
static_assert(tiers::ends_with_scalar(kernels));

}  // namespace

TIERS_CORE_CHOICE(count_kernel, kernels)

}  // namespace tally
