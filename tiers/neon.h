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
  static vec table16(const std::uint8_t* t) { return vld1q_u8(t); }
  static vec look_up(vec table, vec index) { return vqtbl1q_u8(table, index); }
};

}  // namespace tiers

#endif  // TIERS_NEON
