// The instruction-set tiers the cores' inner loops are built for, and what
// this processor has of them. Every tier gives the same bytes: scalar runs
// anywhere (it is the only one on DOS and on processors other than x86-64),
// the others are compiled with target attributes, never with a flag for a
// whole file, and chosen at run time by each core from the features below,
// since each core needs a different set of them for its widest tier.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace cpu {

enum class tier : std::uint8_t { scalar, sse2, ssse3, avx2, avx512 };
inline constexpr std::array<tier, 5> all_tiers = {tier::scalar, tier::sse2, tier::ssse3, tier::avx2, tier::avx512};

constexpr std::string_view tier_name(tier t) {
  switch (t) {
    case tier::scalar: return "scalar";
    case tier::sse2: return "sse2";
    case tier::ssse3: return "ssse3";
    case tier::avx2: return "avx2";
    case tier::avx512: return "avx512";
  }
  return "?";
}

// What the processor offers, as far as the cores care.
struct features {
  bool sse2 = false, ssse3 = false, popcnt = false;
  bool avx2 = false, bmi = false, bmi2 = false;
  bool avx512f = false, avx512bw = false, avx512vl = false, avx512vbmi = false, avx512vbmi2 = false;
  bool avx512bitalg = false, avx512vpopcntdq = false, gfni = false;
};

inline features detect() {
  features f;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  f.sse2 = __builtin_cpu_supports("sse2");
  f.ssse3 = __builtin_cpu_supports("ssse3");
  f.popcnt = __builtin_cpu_supports("popcnt");
  f.avx2 = __builtin_cpu_supports("avx2");
  f.bmi = __builtin_cpu_supports("bmi");
  f.bmi2 = __builtin_cpu_supports("bmi2");
  f.avx512f = __builtin_cpu_supports("avx512f");
  f.avx512bw = __builtin_cpu_supports("avx512bw");
  f.avx512vl = __builtin_cpu_supports("avx512vl");
  f.avx512vbmi = __builtin_cpu_supports("avx512vbmi");
  f.avx512vbmi2 = __builtin_cpu_supports("avx512vbmi2");
  f.avx512bitalg = __builtin_cpu_supports("avx512bitalg");
  f.avx512vpopcntdq = __builtin_cpu_supports("avx512vpopcntdq");
  f.gfni = __builtin_cpu_supports("gfni");
#endif
  return f;
}

// The processor's features, asked once.
inline const features& this_cpu() {
  static const features f = detect();
  return f;
}

}  // namespace cpu
