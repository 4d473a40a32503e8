// NEON primitives: 16 bytes a vector, masks as vectors of 0x00 or 0xFF
// bytes; the operations of sse2.h by the same names. NEON is part of every
// AArch64 processor, so they need no target attribute and no check at run
// time.
//
// NEON has no instruction that gathers one bit of each byte (x86's
// pmovmskb). bits() of one mask weighs each byte by its bit and adds each
// half across; bits() of four masks, the 64 bytes of a chunk, folds them
// with three pairwise adds into the eight bytes of one 64-bit word, which
// costs about what one mask does on its own.
#pragma once

#include "tables.h"
#include "tiers.h"

#if defined(TIERS_NEON)
#include <arm_neon.h>

#include <bit>
#include <cstring>

namespace tiers {

struct neon {
  static constexpr tier level = tier::neon;
  static constexpr std::size_t width = 16;
  using vec = uint8x16_t;
  using mask = uint8x16_t;

  static vec load(const void* p) { return vld1q_u8(static_cast<const std::uint8_t*>(p)); }
  static void store(void* p, vec v) { vst1q_u8(static_cast<std::uint8_t*>(p), v); }
  // The first n (< width) bytes at p, zeros after them; nothing past them is read.
  static vec load_first(const void* p, std::size_t n) {
    alignas(16) std::uint8_t bytes[16] = {};
    std::memcpy(bytes, p, n);
    return vld1q_u8(bytes);
  }
  static void copy(void* to, const void* from) { store(to, load(from)); }

  static vec zero() { return vdupq_n_u8(0); }
  static vec splat(char c) { return vdupq_n_u8(static_cast<std::uint8_t>(c)); }
  static vec bit_or(vec a, vec b) { return vorrq_u8(a, b); }
  static vec bit_and(vec a, vec b) { return vandq_u8(a, b); }
  static vec bit_xor(vec a, vec b) { return veorq_u8(a, b); }
  static vec add(vec a, vec b) { return vaddq_u8(a, b); }
  static vec sub(vec a, vec b) { return vsubq_u8(a, b); }

  static mask eq(vec a, vec b) { return vceqq_u8(a, b); }
  static mask eq(vec a, char c) { return eq(a, splat(c)); }
  // Bytes as signed, and as unsigned.
  static mask greater(vec a, vec b) { return vcgtq_s8(vreinterpretq_s8_u8(a), vreinterpretq_s8_u8(b)); }
  static mask below(vec a, vec b) { return vcltq_u8(a, b); }
  static mask both(mask a, mask b) { return vandq_u8(a, b); }
  static mask either(mask a, mask b) { return vorrq_u8(a, b); }

  // Byte i of each half: bit i % 8.
  static vec bit_weights() {
    alignas(16) static constexpr std::uint8_t weights[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    return vld1q_u8(weights);
  }
  // Bit i for byte i.
  static std::uint64_t bits(mask m) {
    vec weighed = vandq_u8(m, bit_weights());
    return std::uint64_t{vaddv_u8(vget_low_u8(weighed))} | std::uint64_t{vaddv_u8(vget_high_u8(weighed))} << 8;
  }
  // Bit i for byte i of 64 bytes, m0 the mask of the first 16. After the
  // three pairwise adds, byte j holds the bits of bytes 8j to 8j + 7; the
  // word is read lane by lane, the lowest byte first (tiers.h builds this
  // tier for little-endian AArch64 only).
  static std::uint64_t bits(mask m0, mask m1, mask m2, mask m3) {
    const vec weights = bit_weights();
    vec low = vpaddq_u8(vandq_u8(m0, weights), vandq_u8(m1, weights));
    vec high = vpaddq_u8(vandq_u8(m2, weights), vandq_u8(m3, weights));
    vec all = vpaddq_u8(low, high);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(all, all)), 0);
  }

  // v where m is set, zero elsewhere.
  static vec keep_where(mask m, vec v) { return vandq_u8(m, v); }
  // One more in each byte counter where m is set (m's bytes are -1 there).
  static vec count_where(vec counters, mask m) { return vsubq_u8(counters, m); }
  // The sum of all the bytes, unsigned.
  static std::uint64_t sum_bytes(vec v) { return vaddlvq_u8(v); }
  static std::size_t popcount(std::uint64_t x) { return static_cast<std::size_t>(std::popcount(x)); }

  // A table of 16 bytes, and each byte of index looked up in it (0 where
  // the index is 16 or more).
  static vec table16(const void* t) { return vld1q_u8(static_cast<const std::uint8_t*>(t)); }
  static vec look_up16(vec table, vec index) { return vqtbl1q_u8(table, index); }
  // The same by the index's low four bits, 0 where its top bit is set (as
  // x86's vpshufb looks up).
  static vec look_up16_by_low_bits(vec table, vec index) { return vqtbl1q_u8(table, vandq_u8(index, vdupq_n_u8(0x8F))); }
  // Each byte's high four bits, as a number from 0 to 15.
  static vec high_nibbles(vec a) { return vshrq_n_u8(a, 4); }
  // Where a and b share a set bit.
  static mask share_bits(vec a, vec b) { return vtstq_u8(a, b); }

  static bool any(mask m) { return vmaxvq_u8(m) != 0; }
  // How many bytes have their top bit set.
  static std::size_t count_top_bits(vec v) { return vaddvq_u8(vshrq_n_u8(v, 7)); }
  // Bytes as signed, with saturation; and as unsigned.
  static vec sub_saturated(vec a, vec b) { return vreinterpretq_u8_s8(vqsubq_s8(vreinterpretq_s8_u8(a), vreinterpretq_s8_u8(b))); }
  static vec add_saturated_unsigned(vec a, vec b) { return vqaddq_u8(a, b); }
  // Each 16-bit lane shifted by n bits.
  template <int n>
  static vec shift_left16(vec a) {
    return vreinterpretq_u8_u16(vshlq_n_u16(vreinterpretq_u16_u8(a), n));
  }

  // The majority by a bit select: c where a and b differ, else a.
  static vec majority(vec a, vec b, vec c) { return vbslq_u8(bit_xor(b, a), c, a); }
  static vec odd(vec a, vec b, vec c) { return bit_xor(bit_xor(b, a), c); }

  // Eight bytes, the low or high half of v, with their LFs (the bits of
  // lfs) spread by the table (tables.h) over up to 16 bytes.
  template <bool high>
  static char* store_crlf8(vec v, unsigned lfs, char* out) {
    vec eight_then_crs = vcombine_u8(high ? vget_high_u8(v) : vget_low_u8(v), vdup_n_u8('\r'));
    store(out, vqtbl1q_u8(eight_then_crs, load(crlf_spreads.order[lfs])));
    return out + 8 + std::popcount(lfs);
  }
  static char* store_crlf(vec v, char* out) {
    auto lfs = static_cast<unsigned>(bits(eq(v, '\n')));
    out = store_crlf8<false>(v, lfs & 0xFF, out);
    return store_crlf8<true>(v, lfs >> 8, out);
  }

  // The offsets of the set bits a byte of the mask at a time, eight
  // written whatever the count: a bit scan per offset would make a chain
  // of 32 instructions, each waiting for the one before.
  static std::size_t store_bit_offsets(std::uint64_t mask, std::uint32_t base, std::uint32_t* offsets) {
    std::uint32_t* const first = offsets;
    uint32x4_t at = vdupq_n_u32(base);
#pragma GCC unroll 8
    for (unsigned byte = 0; byte < 8; ++byte) {
      auto bits = static_cast<unsigned>(mask >> (8 * byte)) & 0xFF;
      uint16x8_t lanes = vmovl_u8(vld1_u8(set_lanes.lanes[bits].data()));
      vst1q_u32(offsets, vaddw_u16(at, vget_low_u16(lanes)));
      vst1q_u32(offsets + 4, vaddw_high_u16(at, lanes));
      offsets += set_lanes.count[bits];
      at = vaddq_u32(at, vdupq_n_u32(8));
    }
    return static_cast<std::size_t>(offsets - first);
  }
};

static_assert(primitives<neon>);

}  // namespace tiers

#endif  // TIERS_NEON
