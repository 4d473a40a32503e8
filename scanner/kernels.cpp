// The scanner's kernels, one per instruction-set tier, and the list the
// scanner chooses from. The scan itself is scan_rules.h, the same for
// every tier; a tier gives it the classification of 64 bytes and the copy
// of a word, from its primitives (tiers/).
#include <array>
#include <string_view>

#include "scan_rules.h"
#include "scanner.h"

#if defined(TIERS_X86)
#include "avx2.h"
#include "avx512.h"
#include "sse2.h"
#elif defined(TIERS_NEON)
#include "neon.h"
#endif

namespace scanner {
namespace {

using rules::chunk_masks;

// The vector tiers' operations, from their primitives. With the case
// folded, the letters are moved to the bottom of the signed range ('a' to
// -128), where one compare finds them.
template <class isa>
struct vector_ops {
  static constexpr bool skips_chunks = true;
  using vec = typename isa::vec;

  TIERS_RULE static typename isa::mask letters_in(vec bytes) {
    vec moved = isa::add(isa::bit_or(bytes, isa::splat(0x20)), isa::splat(static_cast<char>(0x80 - 'a')));
    return isa::greater(isa::splat(static_cast<char>(-128 + 26)), moved);
  }
  TIERS_RULE static chunk_masks masks_of(vec bytes) {
    std::uint64_t letters = isa::bits(letters_in(bytes));
    return {letters, letters | isa::bits(isa::eq(bytes, ' '))};
  }

  // The bytes past the end of a block are not read: a short vector is
  // loaded as its first bytes and zeros, which are neither letters nor
  // spaces.
  TIERS_RULE static chunk_masks masks(const char* p, std::size_t left) {
    if (left >= 64) [[likely]] {
      std::uint64_t letters =
          tiers::bits64<isa>([p](std::size_t k) TIERS_RULE_LAMBDA { return letters_in(isa::load(p + k)); });
      std::uint64_t spaces =
          tiers::bits64<isa>([p](std::size_t k) TIERS_RULE_LAMBDA { return isa::eq(isa::load(p + k), ' '); });
      return {letters, letters | spaces};
    }
    chunk_masks m;
    for (std::size_t i = 0; i < left; i += isa::width)
      add(m, masks_of(left - i >= isa::width ? isa::load(p + i) : isa::load_first(p + i, left - i)), i);
    return m;
  }
  TIERS_RULE static void add(chunk_masks& m, chunk_masks part, std::size_t at) {
    m.letters |= part.letters << at;
    m.word_bytes |= part.word_bytes << at;
  }

  // Whether the tier writes a chunk's lines at once (lines()), by a
  // compress of its bytes (AVX-512).
  static constexpr bool writes_lines = requires(typename isa::mask m, vec v) { isa::compress(m, v); };

  // The lines of a chunk's words to report at once, with no branch for
  // each: `kept` has the bytes of the words and the byte behind each
  // (`behind`, never the chunk's last), which becomes its line end. Byte i
  // of the chunk goes to slot 2i of 128, and with CR LF an LF to slot
  // 2i + 1 behind each CR; the slots kept are compressed to the front, half
  // a chunk at a time, and each half is stored whole, so that up to 64
  // bytes past the lines are written.
  TIERS_RULE static char* lines(char* out, const char* chunk, std::uint64_t kept, std::uint64_t behind, bool crlf) {
    alignas(64) static constexpr std::array<char, 128> slots = [] {
      std::array<char, 128> index{};
      for (std::size_t i = 0; i < 64; ++i) {
        index[i] = static_cast<char>(i % 2 == 0 ? i / 2 : 64);  // 64: the LF of the second vector
        index[64 + i] = static_cast<char>(i % 2 == 0 ? 32 + i / 2 : 64);
      }
      return index;
    }();
    constexpr std::uint64_t even = 0x5555555555555555;
    const vec bytes = isa::select(behind, isa::load(chunk), isa::splat(crlf ? '\r' : '\n'));
    const vec lfs = isa::splat('\n');
    const std::uint64_t second = crlf ? behind : 0;
    const std::uint64_t low = isa::deposit(kept, even) | isa::deposit(second, ~even);
    const std::uint64_t high = isa::deposit(kept >> 32, even) | isa::deposit(second >> 32, ~even);
    isa::store(out, isa::compress(low, isa::permute2(bytes, isa::load(slots.data()), lfs)));
    out += isa::popcount(low);
    isa::store(out, isa::compress(high, isa::permute2(bytes, isa::load(slots.data() + 64), lfs)));
    return out + isa::popcount(high);
  }
  TIERS_RULE static std::uint64_t count(std::uint64_t bits) { return isa::popcount(bits); }
  // Whether the tier notes the lines of whole chunks and writes them in a
  // pass now and then (scan_rules.h), rather than a chunk's at once: with
  // AVX2, whose bit scan (BMI's tzcnt) is one instruction even for no bit
  // set. SSE2 alone has bsf, which takes a test for that.
  static constexpr bool notes_lines = isa::level == tiers::tier::avx2;

  // A word copied in whole vectors when the block has room to read past it,
  // else as it is.
  TIERS_RULE static char* copy(char* out, std::string_view word, const char* readable_end) {
    if (static_cast<std::size_t>(readable_end - word.data()) < word.size() + isa::width) return rules::put(out, word);
    for (std::size_t i = 0; i < word.size(); i += isa::width) isa::copy(out + i, word.data() + i);
    return out + word.size();
  }
  // A word's bytes before a whole chunk, which can be read 64 bytes past
  // their start: mostly no more than 64, which are copied whatever the
  // size, so that the copy takes no branch on it.
  TIERS_RULE static char* copy_before(char* out, std::string_view before) {
    if (before.size() > 64) [[unlikely]] return copy(out, before, before.data() + before.size() + isa::width);
    for (std::size_t i = 0; i < 64; i += isa::width) isa::copy(out + i, before.data() + i);
    return out + before.size();
  }
  // A word mostly within a chunk: 64 bytes copied whatever its size when
  // it is no longer and they can be read, so that the copy takes no branch
  // on the size; else as copy() does.
  TIERS_RULE static char* copy_short(char* out, std::string_view word, const char* readable_end) {
    if (word.size() > 64 || readable_end - word.data() < 64) [[unlikely]] return copy(out, word, readable_end);
    for (std::size_t i = 0; i < 64; i += isa::width) isa::copy(out + i, word.data() + i);
    return out + word.size();
  }
};

std::string_view push_scalar(scan_state& s, std::span<const char> bytes) {
  return rules::push<rules::scalar_ops>(s, bytes);
}

#if defined(TIERS_X86)
TIERS_SSE2 TIERS_KERNEL std::string_view push_sse2(scan_state& s, std::span<const char> bytes) {
  return rules::push<vector_ops<tiers::sse2>>(s, bytes);
}
TIERS_AVX2 TIERS_KERNEL std::string_view push_avx2(scan_state& s, std::span<const char> bytes) {
  return rules::push<vector_ops<tiers::avx2>>(s, bytes);
}
TIERS_AVX512 TIERS_KERNEL std::string_view push_avx512(scan_state& s, std::span<const char> bytes) {
  return rules::push<vector_ops<tiers::avx512>>(s, bytes);
}
#elif defined(TIERS_NEON)
TIERS_KERNEL std::string_view push_neon(scan_state& s, std::span<const char> bytes) {
  return rules::push<vector_ops<tiers::neon>>(s, bytes);
}
#endif

using tiers::of_tier;
using tiers::tier;

constexpr std::array kernels = {
#if defined(TIERS_X86)
    of_tier(tier::avx512, scan_kernel{push_avx512}),
    of_tier(tier::avx2, scan_kernel{push_avx2}),
    of_tier(tier::sse2, scan_kernel{push_sse2}),
#elif defined(TIERS_NEON)
    of_tier(tier::neon, scan_kernel{push_neon}),
#endif
    of_tier(tier::scalar, scan_kernel{push_scalar}),
};
static_assert(tiers::ends_with_scalar(kernels));

}  // namespace

TIERS_CORE_CHOICE(scan_kernel, kernels)

}  // namespace scanner
