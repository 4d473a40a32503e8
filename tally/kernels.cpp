// The tally's kernels, one per instruction-set tier, and the list the tally
// chooses from. The vector kernels count into the totals: AVX-512's every
// byte, the last short vector by a masked load; the positional count of
// AVX2 and NEON every byte, the last short chunk from a copy; in text mode
// each finds the Ctrl-Z itself.
// The scalar count by tables (tally.cpp) is the scalar tier's kernel; in
// text mode it too counts a block whole and takes back what follows its Ctrl-Z.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "tally.h"

#if defined(TIERS_X86)
#include "avx2.h"
#include "avx512.h"
#elif defined(TIERS_NEON)
#include "neon.h"
#endif

namespace tally {
namespace {

// A kernel counts a block or chunk that holds the text's Ctrl-Z whole:
// what it holds from the first Ctrl-Z on, as the scalar count counts it,
// is taken back from the totals (the scalar tier's tables may then hold
// more than the totals, which wrap below zero until they are added). Its
// end is the text's end in the chunk.
struct taken_back {
  const unsigned char* end;
  std::uint64_t returns;
};

taken_back take_back(const unsigned char* chunk, std::size_t size, count_table& totals) {
  const auto* end = static_cast<const unsigned char*>(std::memchr(chunk, end_of_text, size));
  byte_counts behind;
  const std::uint64_t returns = count_by_bytes(end, static_cast<std::size_t>(chunk + size - end), behind).returns;
  count_table taken{};
  add_letters(behind, taken);
  for (std::size_t i = 0; i < letter_count; ++i) totals[i] -= taken[i];
  return {end, returns};
}

#if defined(TIERS_X86) || defined(TIERS_NEON)

// AVX2 and NEON: a positional count, each letter's bytes as one bit of a
// byte. Folded to lower case, a letter is 0x61 to 0x7A: its high half
// tells a to o (6) from p to z (7), its low half the letter. A byte lookup
// (vpshufb, tbl) maps the low half to the letter's bit in one of four
// groups of up to eight letters (a-h, i-o, p-w, x-z), and gives zero for
// an index with its top bit set; each byte's index has it unless the byte
// is of the group's high half. A group's bits of a chunk of 1,024 bytes
// are added bit by bit in a tree of carry-save adders (tiers.h), which
// keeps the running sum's 1s, 2s, 4s ... of each bit; what carries out of
// a chunk is counted a bit position at a time. About 32 vector operations
// a vector, against 62 for a compare per letter. The groups go in pairs of the same
// high half, which share their indexes: so their adders interleave, and
// few of their sums leave the 16 registers, which four groups' sums at once
// would not fit.
struct letter_group_bits {
  alignas(32) std::uint8_t bit[4][32];
};

// Bit j of group g's bytes is the letter group_first[g] + j.
constexpr std::size_t group_first[5] = {0, 8, 15, 23, letter_count};

constexpr letter_group_bits make_letter_groups() {
  letter_group_bits t{};
  for (std::size_t letter = 0; letter < letter_count; ++letter) {
    std::size_t group = 0;
    while (letter >= group_first[group + 1]) ++group;
    const std::size_t low = ('a' + letter) & 0x0F;
    const auto bit = static_cast<std::uint8_t>(1u << (letter - group_first[group]));
    t.bit[group][low] = t.bit[group][low + 16] = bit;  // vpshufb looks up within each 16-byte lane
  }
  return t;
}

constexpr letter_group_bits letter_groups = make_letter_groups();

// Two groups of letters of the same high half (0x60 or 0x70 folded) over a
// chunk: the bits of vector v, and in text mode (the pass of the 0x70s) the
// carriage returns counted among the bytes as read, and where the bytes are
// Ctrl-Z noted (any vector's, in one: only whether there is one matters
// here).
template <class isa, unsigned high, bool with_text>
struct pair_bits {
  using vec = typename isa::vec;
  const unsigned char* chunk;
  vec first_bits, second_bits;
  vec& returns;
  typename isa::mask& ends;

  TIERS_RULE tiers::vectors<isa, 2> operator()(std::size_t v) const {
    const vec bytes = isa::load(chunk + isa::width * v);
    if constexpr (with_text) {
      returns = isa::count_where(returns, isa::eq(bytes, carriage_return));
      ends = isa::either(ends, isa::eq(bytes, end_of_text));
    }
    // Less the high half with signed saturation, the folded bytes of that
    // half are 0x00 to 0x0F, those below it negative, and the bytes from
    // 0x80 stay negative; those above 0x6F come to 0x10 to 0x1F, which the
    // unsigned saturating add then makes negative as well, and lifts
    // those of the half to 0x70 to 0x7F, whose low four bits look up.
    const vec folded = isa::bit_or(bytes, isa::splat(0x20));
    vec index = isa::sub_saturated(folded, isa::splat(static_cast<char>(high)));
    if constexpr (high == 0x60) {
      index = isa::add_saturated_unsigned(index, isa::splat(0x70));
      return {isa::look_up16_by_low_bits(first_bits, index), isa::look_up16_by_low_bits(second_bits, index)};
    }
    return {isa::look_up16(first_bits, index), isa::look_up16(second_bits, index)};
  }
};

// The sums of a chunk's vectors: their 1s to 16s (AVX2), or to 32s (NEON,
// whose 32 registers hold them).
template <class isa>
constexpr std::size_t positional_levels = std::countr_zero(vector_chunk_bytes / isa::width);
template <class isa>
using pair_sums = std::array<tiers::vectors<isa, 2>, positional_levels<isa>>;

// Each bit position of a group's vector, counted weight times into its
// letter's total: bit j is the top bit of each byte after a shift by 7 - j.
template <class isa, std::size_t group>
TIERS_RULE void add_bits(typename isa::vec bits, std::uint64_t weight, count_table& totals) {
  constexpr std::size_t first = group_first[group], letters = group_first[group + 1] - first;
  bits = isa::template shift_left16<8 - letters>(bits);  // bit letters - 1 to the top; no bit comes in from below
  for (std::size_t j = letters; j-- > 0;) {
    totals[first + j] += weight * isa::count_top_bits(bits);
    bits = isa::add(bits, bits);
  }
}

template <class isa, std::size_t group>
TIERS_RULE void add_pair(const tiers::vectors<isa, 2>& bits, std::uint64_t weight, count_table& totals) {
  add_bits<isa, group>(bits[0], weight, totals);
  add_bits<isa, group + 1>(bits[1], weight, totals);
}

template <class isa, std::size_t group>
TIERS_RULE void add_sums(const pair_sums<isa>& sums, count_table& totals) {
  for (std::size_t level = 0; level < positional_levels<isa>; ++level)
    add_pair<isa, group>(sums[level], std::uint64_t{1} << level, totals);
}

// The state of a positional count: each pair's sums, each group's bits,
// the byte counters of carriage returns, and where Ctrl-Z was met.
template <class isa>
struct positional_count {
  using vec = typename isa::vec;
  pair_sums<isa> sums[2];
  vec group_bits[4];
  vec return_counters = isa::zero();
  typename isa::mask ends = isa::eq(isa::zero(), isa::splat(1));  // none

  TIERS_RULE positional_count() {
    for (auto& pair : sums)
      for (auto& level : pair) level = {isa::zero(), isa::zero()};
    for (std::size_t g = 0; g < 4; ++g) group_bits[g] = isa::load(letter_groups.bit[g]);
  }

  // A pair of groups over a chunk, its sums kept, its carries out counted.
  template <std::size_t pair, bool with_text>
  TIERS_RULE void count_pair(const unsigned char* chunk, count_table& totals) {
    constexpr unsigned high = pair == 0 ? 0x60 : 0x70;
    const pair_bits<isa, high, with_text> bits{chunk, group_bits[2 * pair], group_bits[2 * pair + 1], return_counters,
                                               ends};
    add_pair<isa, 2 * pair>(tiers::carry_save_tree<isa, positional_levels<isa>>(sums[pair], bits),
                            std::uint64_t{1} << positional_levels<isa>, totals);
  }
  TIERS_RULE void add_all_sums(count_table& totals) const {
    add_sums<isa, 0>(sums[0], totals);
    add_sums<isa, 2>(sums[1], totals);
  }
};

// The text in chunks; the last, short one from a copy with zeros after it,
// which are neither letters, carriage returns nor Ctrl-Z. In text mode a
// chunk that holds a Ctrl-Z is the last, and the byte counters of returns
// are summed before they can pass 255.
template <class isa, bool text_mode>
TIERS_RULE counted_text count_positional(const unsigned char* text, std::size_t size, count_table& totals) {
  constexpr std::size_t chunk_bytes = vector_chunk_bytes;
  positional_count<isa> count;
  std::uint64_t returns = 0;
  std::size_t chunks_since_sum = 0;
  alignas(64) unsigned char last[chunk_bytes];
  const unsigned char* chunk = text;
  std::size_t done = 0;
  for (; done < size; done += chunk_bytes) {
    chunk = text + done;
    if (size - done < chunk_bytes) {
      std::memset(last, 0, sizeof last);
      std::memcpy(last, chunk, size - done);
      chunk = last;
    }
    count.template count_pair<0, false>(chunk, totals);
    count.template count_pair<1, text_mode>(chunk, totals);
    if (text_mode && ++chunks_since_sum == chunks_per_return_sum(isa::width)) {
      returns += isa::sum_bytes(count.return_counters);
      count.return_counters = isa::zero();
      chunks_since_sum = 0;
    }
    if (text_mode && isa::any(count.ends)) break;
  }
  count.add_all_sums(totals);
  returns += isa::sum_bytes(count.return_counters);
  if (text_mode && done < size) {
    const taken_back behind = take_back(chunk, std::min(size - done, chunk_bytes), totals);
    return {done + static_cast<std::size_t>(behind.end - chunk), returns - behind.returns, true};
  }
  return {size, returns, false};
}

#if defined(TIERS_X86)

using tiers::avx2;
using tiers::avx512;
template <std::size_t n>
using avx512_vectors = tiers::vectors<avx512, n>;

TIERS_AVX2 TIERS_KERNEL counted_text count_text_avx2(const unsigned char* text, std::size_t size,
                                                     byte_counts& counts) {
  return count_positional<avx2, true>(text, size, counts.totals);
}

TIERS_AVX2 TIERS_KERNEL void count_avx2(const unsigned char* text, std::size_t size, byte_counts& counts) {
  count_positional<avx2, false>(text, size, counts.totals);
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


// The sums of a chunk's 16 vectors: their 1s to 8s.
constexpr std::size_t avx512_levels = 4;
static_assert(vector_chunk_bytes == (std::size_t{1} << avx512_levels) * avx512::width);
using avx512_pair_sums = std::array<avx512_vectors<2>, avx512_levels>;

TIERS_RULE avx512::mask ascii_letter_range(avx512::vec bytes) {
  return avx512::greater(bytes, avx512::splat(0x3F));  // 0x40 to 0x7F
}

// Two groups of letters over a chunk: the bits of vector v; with_text for
// the pass that counts the carriage returns and notes where the chunk's
// bytes are Ctrl-Z (any vector's, in one mask: only whether there is one
// matters here).
template <bool with_text>
struct avx512_pair_bits {
  const unsigned char* chunk;
  avx512::vec first_table, second_table;
  std::uint64_t& returns;
  std::uint64_t& ends;

  TIERS_RULE avx512_vectors<2> operator()(std::size_t v) const {
    const avx512::vec bytes = avx512::load(chunk + avx512::width * v);
    if constexpr (with_text) {
      returns += avx512::popcount(avx512::bits(avx512::eq(bytes, carriage_return)));
      ends |= avx512::bits(avx512::eq(bytes, end_of_text));
    }
    const avx512::mask in_range = ascii_letter_range(bytes);
    return {avx512::permute_where(in_range, bytes, first_table), avx512::permute_where(in_range, bytes, second_table)};
  }
};

// Byte counters of a group's letters, byte i of each lane for letter i,
// summed over the lanes: 64-bit lane i for letter i.
TIERS_AVX512 TIERS_RULE avx512::vec letter_sums(avx512::vec counters) {
  return avx512::lane_sums(avx512::permute(avx512::load(transpose.index), counters));
}

// A group's bit sums, weighted, as byte counters (at most 8 + 16 + 32 + 64).
TIERS_AVX512 TIERS_RULE avx512::vec weighted_counters(const avx512_pair_sums& sums, std::size_t of) {
  // A byte's count is at most 8, so that a shift within 16 bits moves
  // nothing into the next byte.
  avx512::vec counters = avx512::count_bit_columns(sums[0][of]);
  counters = avx512::add(counters, avx512::shift_left16<1>(avx512::count_bit_columns(sums[1][of])));
  counters = avx512::add(counters, avx512::shift_left16<2>(avx512::count_bit_columns(sums[2][of])));
  return avx512::add(counters, avx512::shift_left16<3>(avx512::count_bit_columns(sums[3][of])));
}

TIERS_AVX512 TIERS_RULE void add_letter_sums(avx512::vec sums, std::size_t group, count_table& totals) {
  alignas(64) std::uint64_t lanes[8];
  avx512::store(lanes, sums);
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
  const avx512::vec first_table = avx512::load(groups.bit[group]);
  const avx512::vec second_table = avx512::load(groups.bit[group + 1]);
  avx512_pair_sums sums;
  for (auto& level : sums) level = {avx512::zero(), avx512::zero()};
  avx512::vec first_sixteens = avx512::zero(), second_sixteens = avx512::zero();
  // The byte counters summed into the totals: rarely, so that the sums
  // need no registers of their own.
  const auto add_counters = [&]() TIERS_AVX512 TIERS_RULE_LAMBDA {
    add_letter_sums(avx512::shift_left64<4>(letter_sums(first_sixteens)), group, totals);
    add_letter_sums(avx512::shift_left64<4>(letter_sums(second_sixteens)), group + 1, totals);
    first_sixteens = second_sixteens = avx512::zero();
  };
  std::size_t done = 0, chunks_in_bytes = 0;
  std::uint64_t ends = 0;
  while (size - done >= vector_chunk_bytes && ends == 0) {
    const avx512_pair_bits<with_text> bits{text + done, first_table, second_table, returns, ends};
    const avx512_vectors<2> sixteens = tiers::carry_save_tree<avx512, avx512_levels>(sums, bits);
    first_sixteens = avx512::add(first_sixteens, avx512::count_bit_columns(sixteens[0]));
    second_sixteens = avx512::add(second_sixteens, avx512::count_bit_columns(sixteens[1]));
    if (++chunks_in_bytes == 31) {
      add_counters();
      chunks_in_bytes = 0;
    }
    done += vector_chunk_bytes;
  }
  add_counters();
  add_letter_sums(letter_sums(weighted_counters(sums, 0)), group, totals);
  add_letter_sums(letter_sums(weighted_counters(sums, 1)), group + 1, totals);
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
    const taken_back behind = take_back(text + chunks.size - vector_chunk_bytes, vector_chunk_bytes, totals);
    return {static_cast<std::size_t>(behind.end - text), returns - behind.returns, true};
  }
  avx512::vec counters[4], table[4];  // counters: at most 16 vectors of 8 a lane
  for (std::size_t g = 0; g < 4; ++g) {
    counters[g] = avx512::zero();
    table[g] = avx512::load(groups.bit[g]);
  }
  std::size_t done = chunks.size;
  bool ended = false;
  while (!ended && done < size) {
    std::size_t n = std::min<std::size_t>(size - done, avx512::width);
    avx512::vec bytes = avx512::load_first(text + done, n);
    if constexpr (text_mode) {
      const std::uint64_t ends = avx512::bits(avx512::eq(bytes, end_of_text));  // none in the zeros past n
      if (ends != 0) {
        n = static_cast<std::size_t>(std::countr_zero(ends));
        bytes = avx512::keep_where(tiers::low_bits(n), bytes);  // the bytes before it
        ended = true;
      }
      returns += avx512::popcount(avx512::bits(avx512::eq(bytes, carriage_return)));
    }
    const avx512::mask in_range = ascii_letter_range(bytes);
    for (std::size_t g = 0; g < 4; ++g)
      counters[g] = avx512::add(counters[g], avx512::count_bit_columns(avx512::permute_where(in_range, bytes, table[g])));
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

#elif defined(TIERS_NEON)

TIERS_KERNEL counted_text count_text_neon(const unsigned char* text, std::size_t size, byte_counts& counts) {
  return count_positional<tiers::neon, true>(text, size, counts.totals);
}

TIERS_KERNEL void count_neon(const unsigned char* text, std::size_t size, byte_counts& counts) {
  count_positional<tiers::neon, false>(text, size, counts.totals);
}

#endif
#endif  // TIERS_X86 || TIERS_NEON

void count_scalar(const unsigned char* text, std::size_t size, byte_counts& counts) {
  count_by_bytes(text, size, counts);
}

// The scalar count of a text, cut at its Ctrl-Z: the tables count its
// carriage returns and its Ctrl-Zs with its letters, so that the block is
// read once, and only one that holds a Ctrl-Z is searched for it.
counted_text count_text_scalar(const unsigned char* raw, std::size_t size, byte_counts& counts) {
  const marks_met met = count_by_bytes(raw, size, counts);
  if (met.ends == 0) return {size, met.returns, false};
  const taken_back behind = take_back(raw, size, counts.totals);
  return {static_cast<std::size_t>(behind.end - raw), met.returns - behind.returns, true};
}

using tiers::of_tier;
using tiers::tier;

constexpr std::array kernels = {
#if defined(TIERS_X86)
    of_tier(tier::avx512, count_kernel{count_avx512, count_text_avx512}),
    of_tier(tier::avx2, count_kernel{count_avx2, count_text_avx2}),
#elif defined(TIERS_NEON)
    of_tier(tier::neon, count_kernel{count_neon, count_text_neon}),
#endif
    of_tier(tier::scalar, count_kernel{count_scalar, count_text_scalar}),
};
static_assert(tiers::ends_with_scalar(kernels));

}  // namespace

TIERS_CORE_CHOICE(count_kernel, kernels)

}  // namespace tally
