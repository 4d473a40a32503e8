// The instruction-set tiers the cores' inner loops are built for, what this
// processor has, and the one rule that picks a core's kernel. Every tier
// gives the same bytes: scalar runs anywhere (it is all DOS and processors
// without a vector tier have), the others are compiled with a target
// attribute per tier (TIERS_AVX2 ...), never with a flag for a whole file,
// and chosen at run time.
//
// A core lists its kernels as data, widest first: for each, its tier, the
// features it needs and the functions. choose() takes the first this
// processor runs; the list ends with the scalar kernel, which needs nothing,
// so there is always one.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace tiers {

// The tiers, as tier_list.inc lists them.
enum class tier : std::uint8_t {
#define TIERS_TIER(name, processor, features) name,
#include "tier_list.inc"
#undef TIERS_TIER
};

inline constexpr std::string_view tier_names[] = {
#define TIERS_TIER(name, processor, features) #name,
#include "tier_list.inc"
#undef TIERS_TIER
};
inline constexpr std::size_t tier_count = std::size(tier_names);

constexpr std::string_view tier_name(tier t) {
  return static_cast<std::size_t>(t) < tier_count ? tier_names[static_cast<std::size_t>(t)] : "?";
}

// The vector tiers are built for x86-64 (SSE2, AVX2, AVX-512) and AArch64
// (NEON). Not for 32-bit x86: their masks are 64-bit words, which they scan
// with 64-bit instructions (tzcnt, bzhi, pext, popcnt) that it lacks. NEON
// only in little-endian order (Debian's arm64, and AArch64 as it is run
// nearly everywhere): its masks are read out of vector lanes as words.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TIERS_X86 1
#elif defined(__aarch64__) && defined(__ARM_NEON) && (defined(__GNUC__) || defined(__clang__)) && \
    defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define TIERS_NEON 1
#endif

// The processor features the tiers use, by the names that gcc and clang
// give them in target attributes and in __builtin_cpu_supports.
#define TIERS_X86_FEATURES(X) \
  X(sse2) X(popcnt) X(bmi) X(bmi2) X(avx2) X(avx512f) X(avx512bw) X(avx512vl) X(avx512vbmi) X(avx512vbmi2) \
  X(avx512bitalg) X(gfni)

enum class feature : std::uint8_t {
#define TIERS_FEATURE_ENUM(name) name,
  TIERS_X86_FEATURES(TIERS_FEATURE_ENUM)
#undef TIERS_FEATURE_ENUM
  neon,
};

inline constexpr std::string_view feature_names[] = {
#define TIERS_FEATURE_NAME(name) #name,
    TIERS_X86_FEATURES(TIERS_FEATURE_NAME)
#undef TIERS_FEATURE_NAME
    "neon",
};

// Not constexpr: a list with a name that is no feature fails to compile.
void unknown_feature_name();

class feature_set {
 public:
  constexpr feature_set() = default;
  constexpr feature_set(std::initializer_list<feature> features) {
    for (feature f : features) bits_ |= bit(f);
  }
  // A comma-separated list of feature names, as a target attribute takes it;
  // at compile time only.
  static consteval feature_set parse(std::string_view names) {
    feature_set set;
    while (!names.empty()) {
      std::size_t comma = names.find(',');
      std::string_view name = names.substr(0, comma);
      std::size_t i = 0;
      while (i < std::size(feature_names) && feature_names[i] != name) ++i;
      if (i == std::size(feature_names)) unknown_feature_name();
      set.bits_ |= std::uint32_t{1} << i;
      names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
    }
    return set;
  }

  constexpr bool has(feature f) const { return (bits_ & bit(f)) != 0; }
  constexpr bool has_all(feature_set needed) const { return (bits_ & needed.bits_) == needed.bits_; }
  constexpr feature_set operator|(feature_set other) const { return from_bits(bits_ | other.bits_); }
  constexpr feature_set without(feature f) const { return from_bits(bits_ & ~bit(f)); }
  constexpr bool operator==(const feature_set&) const = default;

 private:
  static constexpr std::uint32_t bit(feature f) { return std::uint32_t{1} << static_cast<unsigned>(f); }
  static constexpr feature_set from_bits(std::uint32_t bits) {
    feature_set set;
    set.bits_ = bits;
    return set;
  }
  std::uint32_t bits_ = 0;
};

// What each tier is compiled for: the target attribute its kernels and
// primitives carry, and so what a processor must have to run them. One list
// gives both. Every processor with AVX2 has BMI, BMI2 and POPCNT; every one
// with AVX-512 VBMI2 (Ice Lake, Zen 4 and later) has BITALG and GFNI too.
#define TIERS_AVX2_TARGET "popcnt,bmi,bmi2,avx2"
#define TIERS_AVX512_TARGET TIERS_AVX2_TARGET ",avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx512bitalg,gfni"

#if defined(TIERS_X86)
#define TIERS_SSE2  // baseline on x86-64
#define TIERS_AVX2 __attribute__((target(TIERS_AVX2_TARGET)))
#define TIERS_AVX512 __attribute__((target(TIERS_AVX512_TARGET)))
#endif
// A kernel takes its tier's attribute and inlines the rule templates and
// primitives it calls (flatten), so that no vector crosses a function
// compiled without its instruction set.
#define TIERS_KERNEL __attribute__((flatten))
// A rule template, written once for every tier, has no target of its own,
// so that it must be inlined into its kernel: were it called, a vector would
// cross between functions of different instruction sets, whose calling
// conventions differ (clang's flatten leaves such a function out of line
// when it has its own calls to make).
#define TIERS_RULE __attribute__((always_inline)) inline
// The same for a lambda that a rule template hands its vectors to.
#define TIERS_RULE_LAMBDA __attribute__((always_inline))

// Bit i for byte i of the 64 bytes of a chunk, from mask_at(k), the mask of
// isa's vector at byte k (k = 0, isa::width, ...): a vector at a time, or
// four 16-byte masks at once where isa packs them together (NEON).
template <class isa, class mask_of>
TIERS_RULE std::uint64_t bits64(mask_of mask_at) {
  if constexpr (isa::width == 16 && requires { isa::bits(mask_at(0), mask_at(16), mask_at(32), mask_at(48)); }) {
    return isa::bits(mask_at(0), mask_at(16), mask_at(32), mask_at(48));
  } else {
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < 64; k += isa::width) bits |= isa::bits(mask_at(k)) << k;
    return bits;
  }
}

// What every tier's primitives (sse2.h, avx2.h, avx512.h, neon.h) supply,
// by the same names, so that a rule template reads the same for each; a
// tier may add more of its own (a compress, a permute), which a template
// asks for with `requires`.
template <class isa>
concept primitives = requires(const char* from, char* to, std::size_t n, typename isa::vec v,
                              typename isa::mask m, std::uint64_t word, std::uint32_t* offsets) {
  { isa::level } -> std::convertible_to<tier>;
  { isa::width } -> std::convertible_to<std::size_t>;
  { isa::load(from) } -> std::same_as<typename isa::vec>;
  { isa::load_first(from, n) } -> std::same_as<typename isa::vec>;
  isa::store(to, v);
  isa::copy(to, from);
  { isa::zero() } -> std::same_as<typename isa::vec>;
  { isa::splat('a') } -> std::same_as<typename isa::vec>;
  { isa::bit_or(v, v) } -> std::same_as<typename isa::vec>;
  { isa::bit_and(v, v) } -> std::same_as<typename isa::vec>;
  { isa::bit_xor(v, v) } -> std::same_as<typename isa::vec>;
  { isa::add(v, v) } -> std::same_as<typename isa::vec>;
  { isa::sub(v, v) } -> std::same_as<typename isa::vec>;
  { isa::eq(v, v) } -> std::same_as<typename isa::mask>;
  { isa::eq(v, 'a') } -> std::same_as<typename isa::mask>;
  { isa::greater(v, v) } -> std::same_as<typename isa::mask>;
  { isa::below(v, v) } -> std::same_as<typename isa::mask>;
  { isa::both(m, m) } -> std::same_as<typename isa::mask>;
  { isa::either(m, m) } -> std::same_as<typename isa::mask>;
  { isa::bits(m) } -> std::same_as<std::uint64_t>;
  { isa::keep_where(m, v) } -> std::same_as<typename isa::vec>;
  { isa::count_where(v, m) } -> std::same_as<typename isa::vec>;
  { isa::sum_bytes(v) } -> std::same_as<std::uint64_t>;
  { isa::popcount(word) } -> std::same_as<std::size_t>;
  // The carry-save adder's two halves, bit by bit: the majority of three
  // and their exclusive or.
  { isa::majority(v, v, v) } -> std::same_as<typename isa::vec>;
  { isa::odd(v, v, v) } -> std::same_as<typename isa::vec>;
  // A mask to offsets: the offset, plus base, of each set bit of a 64-bit
  // word, in order, from offsets on; returns their count. Up to 64 are
  // written whatever the count.
  { isa::store_bit_offsets(word, std::uint32_t{}, offsets) } -> std::same_as<std::size_t>;
  // LF to CR LF: a vector's bytes stored with a CR before each LF;
  // returns where the output goes on. Up to 2 * width bytes are written.
  { isa::store_crlf(v, to) } -> std::same_as<char*>;
};

// Bits 0 to n - 1 (n at most 64).
constexpr std::uint64_t low_bits(std::size_t n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// A carry-save adder, bit by bit over vectors: sum + a + b leaves its low
// bit in sum and returns the carry (Harley and Seal's scheme, as in the
// positional population counts of Klarqvist, Mula and Lemire).
template <class isa>
TIERS_RULE typename isa::vec add_carry_save(typename isa::vec& sum, typename isa::vec a, typename isa::vec b) {
  const typename isa::vec carry = isa::majority(sum, a, b);
  sum = isa::odd(sum, a, b);
  return carry;
}

// n vectors side by side (groups of bits counted together, whose adders
// interleave).
template <class isa, std::size_t n>
using vectors = std::array<typename isa::vec, n>;

template <class isa, std::size_t n>
TIERS_RULE vectors<isa, n> add_carry_save(vectors<isa, n>& sum, const vectors<isa, n>& a, const vectors<isa, n>& b) {
  vectors<isa, n> carry;
  for (std::size_t i = 0; i < n; ++i) carry[i] = add_carry_save<isa>(sum[i], a[i], b[i]);
  return carry;
}

// The tree of carry-save adders over 2^level vectors from the v-th,
// bits(v) giving each: sums[k] keeps the running sum's bits of weight 2^k
// (k < level), and the carries of weight 2^level are returned.
template <class isa, std::size_t level, std::size_t levels, std::size_t n, class bits_of>
TIERS_RULE vectors<isa, n> carry_save_tree(std::array<vectors<isa, n>, levels>& sums, const bits_of& bits,
                                           std::size_t v = 0) {
  if constexpr (level == 0) {
    return bits(v);
  } else {
    constexpr std::size_t half = std::size_t{1} << (level - 1);
    return add_carry_save<isa, n>(sums[level - 1], carry_save_tree<isa, level - 1>(sums, bits, v),
                                  carry_save_tree<isa, level - 1>(sums, bits, v + half));
  }
}

constexpr feature_set tier_features(tier t) {
  switch (t) {
#define TIERS_TIER(name, processor, features) \
  case tier::name: return feature_set::parse(features);
#include "tier_list.inc"
#undef TIERS_TIER
  }
  return {};
}

// What this processor has of the features above. NEON is part of every
// AArch64 processor.
inline feature_set detect() {
  feature_set found;
#if defined(TIERS_X86)
  __builtin_cpu_init();
#define TIERS_FEATURE_DETECT(name) \
  if (__builtin_cpu_supports(#name)) found = found | feature_set{feature::name};
  TIERS_X86_FEATURES(TIERS_FEATURE_DETECT)
#undef TIERS_FEATURE_DETECT
#elif defined(TIERS_NEON)
  found = {feature::neon};
#endif
  return found;
}

// The processor's features, asked once.
inline feature_set this_cpu() {
  static const feature_set features = detect();
  return features;
}

// One entry of a core's list: a tier, what it needs, and the core's
// functions for it (Kernel is the core's own struct of function pointers).
template <class Kernel>
struct kernel {
  tier level;
  feature_set needs;
  Kernel run;
};

// The entry for tier t, needing what the tier is compiled for.
template <class Kernel>
constexpr kernel<Kernel> of_tier(tier t, Kernel run) {
  return {t, tier_features(t), run};
}

// A core's kernels, widest first, ending with the scalar one.
template <class Kernel, std::size_t N>
using kernel_list = std::array<kernel<Kernel>, N>;

template <class Kernel, std::size_t N>
constexpr bool ends_with_scalar(const kernel_list<Kernel, N>& list) {
  return N > 0 && list[N - 1].level == tier::scalar && list[N - 1].needs == feature_set{};
}

// A core built to measure one of its tiers on its own (bench/) is compiled
// with DOSTEXT_FIXED_TIER naming it. Not inline: each file has its own, as
// its compile flags say.
#if defined(DOSTEXT_FIXED_TIER)
constexpr std::optional<tier> fixed_tier = tier::DOSTEXT_FIXED_TIER;
#else
constexpr std::optional<tier> fixed_tier = std::nullopt;
#endif

// The entry a core runs on a processor with `have`: the wanted tier's if
// the list has it and the processor runs it, else the first the processor
// runs. Works on a kernel list and on its offers alike.
template <class List>
constexpr const auto& choose(const List& list, feature_set have, std::optional<tier> wanted = std::nullopt) {
  if (wanted) {
    for (const auto& k : list)
      if (k.level == *wanted && have.has_all(k.needs)) return k;
  }
  for (const auto& k : list)
    if (have.has_all(k.needs)) return k;
  return *(std::end(list) - 1);  // never reached: the scalar entry needs nothing
}

// A core's tiers as its tests and the bench see them: which, and what each
// needs, widest first.
struct offer {
  tier level;
  feature_set needs;
};
struct offers {
  std::array<offer, tier_count> items{};
  std::size_t count = 0;
  const offer* begin() const { return items.data(); }
  const offer* end() const { return items.data() + count; }
};

template <class Kernel, std::size_t N>
constexpr offers offers_of(const kernel_list<Kernel, N>& list) {
  offers o;
  for (const kernel<Kernel>& k : list) o.items[o.count++] = {k.level, k.needs};
  return o;
}

}  // namespace tiers

// A core's two functions over its list of kernels (in the core's namespace,
// after the list): its tiers, and the kernel it runs. Written here once,
// and expanded in each core's own file, since the tier a bench build fixes
// is that file's (fixed_tier above).
#define TIERS_CORE_CHOICE(kernel_type, list)                                                  \
  tiers::offers built_tiers() { return tiers::offers_of(list); }                              \
  const tiers::kernel<kernel_type>& choose_kernel(std::optional<tiers::tier> wanted) {       \
    return tiers::choose(list, tiers::this_cpu(), wanted ? wanted : tiers::fixed_tier);       \
  }
