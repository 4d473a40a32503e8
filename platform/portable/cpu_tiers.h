// The instruction-set tiers the cores' inner loops are built for, and what
// this processor has of them. Every tier gives the same bytes: scalar runs
// anywhere (it is the only one on DOS and on processors other than x86-64),
// the others are compiled with target attributes, never with a flag for a
// whole file, and chosen at run time by each core from the features below,
// since each core needs a different set of them for its widest tier.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace cpu {

enum class tier : std::uint8_t { scalar, sse2, avx2, avx512 };

// The tiers every core is built with: on x86-64 the vector ones too;
// elsewhere (DOS) the scalar one alone.
#if defined(__x86_64__)
inline constexpr std::array<tier, 4> built_tiers = {tier::scalar, tier::sse2, tier::avx2, tier::avx512};
#else
inline constexpr std::array<tier, 1> built_tiers = {tier::scalar};
#endif

constexpr std::string_view tier_name(tier t) {
  switch (t) {
    case tier::scalar: return "scalar";
    case tier::sse2: return "sse2";
    case tier::avx2: return "avx2";
    case tier::avx512: return "avx512";
  }
  return "?";
}

// What the processor offers, as far as the cores care.
struct features {
  bool sse2 = false, popcnt = false;
  bool avx2 = false, bmi = false, bmi2 = false;
  bool avx512f = false, avx512bw = false, avx512vl = false, avx512vbmi = false, avx512vbmi2 = false;
  bool avx512bitalg = false, avx512vpopcntdq = false, gfni = false;
};

inline features detect() {
  features f;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  f.sse2 = __builtin_cpu_supports("sse2");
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

// What the wider tiers are compiled for (their target attributes), and so
// what a processor must have to run them: the AVX2 tier uses BMI, BMI2 and
// POPCNT too, which every processor with AVX2 has; the AVX-512 tier adds F,
// BW, VL, VBMI and VBMI2. A core may need more for its AVX-512 tier (GFNI,
// BITALG), which it adds to the attribute and to the test below.
#define CPU_TIER_AVX2 "avx2,bmi,bmi2,popcnt"
#define CPU_TIER_AVX512 CPU_TIER_AVX2 ",avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2"

// Whether this processor runs tier t of a core whose AVX-512 tier needs
// avx512_extra besides the tier's own set.
inline bool runs(tier t, [[maybe_unused]] const features& f, [[maybe_unused]] bool avx512_extra = true) {
  switch (t) {
    case tier::scalar:
      return true;
#if defined(__x86_64__)
    case tier::sse2:
      return f.sse2;
    case tier::avx2:
      return f.avx2 && f.bmi && f.bmi2 && f.popcnt;
    case tier::avx512:
      return runs(tier::avx2, f) && f.avx512f && f.avx512bw && f.avx512vl && f.avx512vbmi && f.avx512vbmi2 &&
             avx512_extra;
#endif
    default:
      return false;
  }
}

// A core built to measure one of its tiers on its own (bench/) is compiled
// with DOSTEXT_FIXED_TIER naming it. Not inline: each file has its own, as
// its compile flags say.
#if defined(DOSTEXT_FIXED_TIER)
constexpr std::optional<tier> fixed_tier = tier::DOSTEXT_FIXED_TIER;
#else
constexpr std::optional<tier> fixed_tier = std::nullopt;
#endif

// The tier a core runs: the fixed one where the processor has it, else the
// first of widest_first that it has, else scalar.
inline tier fastest(std::optional<tier> fixed, std::initializer_list<tier> widest_first, bool (*available)(tier)) {
  if (fixed && available(*fixed)) return *fixed;
  for (tier t : widest_first)
    if (available(t)) return t;
  return tier::scalar;
}

}  // namespace cpu
