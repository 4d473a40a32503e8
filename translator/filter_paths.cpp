// The filter's inner loop built once per instruction set, and the choice
// among them. On x86-64 every program holds all four, each compiled with its
// own target attribute (never with a flag for the whole file), and the
// processor is asked at run time which it can run; elsewhere there is only
// the scalar one.
#include <bit>

#include "filter.h"
#include "filter_core.h"

namespace translator {
namespace {

#if defined(__x86_64__)

// Writes the offset (base + bit index) of every set bit of mask at ends;
// returns how many. Sixteen are written whatever the count, so that the
// usual chunk (about 13 delimiters in 64 bytes of prose) costs no branch;
// opaque() keeps the compiler from turning them back into a loop that exits
// early.
template <class count_bits>
inline std::size_t flatten(std::uint64_t mask, std::uint32_t base, std::uint32_t* ends) {
  std::size_t count = count_bits::popcount(mask);
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    ends[i] = base + static_cast<std::uint32_t>(std::countr_zero(mask));
    mask = lookup::opaque(mask & (mask - 1));
  }
  if (count > 16) [[unlikely]] {
    for (int i = 16; mask != 0; ++i) {
      ends[i] = base + static_cast<std::uint32_t>(std::countr_zero(mask));
      mask &= mask - 1;
    }
  }
  return count;
}

template <class ops>
inline std::size_t find_by_masks(const char* text, std::size_t from, std::size_t to, std::uint32_t* ends) {
  std::uint32_t* const first = ends;
  for (std::size_t at = from; at < to; at += 64) {
    std::uint64_t mask = ops::delimiter_mask64(text + at);
    if (to - at < 64) mask &= (std::uint64_t{1} << (to - at)) - 1;
    ends += flatten<ops>(mask, static_cast<std::uint32_t>(at), ends);
  }
  return static_cast<std::size_t>(ends - first);
}

// Line feeds to CR LF, 16 bytes at a time. A chunk with at most one LF (the
// usual case) needs no branch: the LF's position picks a rearrangement of
// the chunk that repeats the LF, and the first of the two becomes a CR
// (LF ^ 0x07); the chunk's last byte, pushed out, is stored once more one
// further on. Entry 16 stands for "no LF": the chunk as it is.
struct expansion_tables {
  alignas(16) std::uint8_t spread[17][16];  // for pshufb: i < at: i; else i - 1 (at repeats)
  alignas(16) std::uint8_t keep[17][16];    // 0xFF where i <= at: the chunk, else the chunk shifted by one
  alignas(16) std::uint8_t cr_fix[17][16];  // 0x07 at at
};

constexpr expansion_tables make_expansion_tables() {
  expansion_tables t{};
  for (int at = 0; at <= 16; ++at) {
    for (int i = 0; i < 16; ++i) {
      t.spread[at][i] = static_cast<std::uint8_t>(i <= at ? i : i - 1);
      t.keep[at][i] = i <= at ? 0xFF : 0;
      t.cr_fix[at][i] = i == at ? ('\n' ^ '\r') : 0;
    }
  }
  return t;
}

constexpr expansion_tables expansion = make_expansion_tables();

// The same for 32 bytes at once (AVX2): 0xFF where i <= at, and 0x07 at at.
struct wide_expansion_tables {
  alignas(32) std::uint8_t keep[33][32];
  alignas(32) std::uint8_t cr_fix[33][32];
};

constexpr wide_expansion_tables make_wide_expansion_tables() {
  wide_expansion_tables t{};
  for (int at = 0; at <= 32; ++at) {
    for (int i = 0; i < 32; ++i) {
      t.keep[at][i] = i <= at ? 0xFF : 0;
      t.cr_fix[at][i] = i == at ? ('\n' ^ '\r') : 0;
    }
  }
  return t;
}

constexpr wide_expansion_tables wide_expansion = make_wide_expansion_tables();

// Two or more LFs in a chunk: byte by byte.
char* expand_slowly(const char* bytes, char* out) {
  for (int i = 0; i < 16; ++i) {
    if (bytes[i] == '\n') *out++ = '\r';
    *out++ = bytes[i];
  }
  return out;
}

inline const __m128i* row(const std::uint8_t (&table)[17][16], unsigned at) {
  return reinterpret_cast<const __m128i*>(table[at]);
}

// The chunk v (16 bytes) at out, each LF preceded by a CR; returns the end.
inline char* expand_sse2(__m128i v, char* out) {
  unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
  if ((lf & (lf - 1)) != 0) [[unlikely]] {
    alignas(16) char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), v);
    return expand_slowly(bytes, out);
  }
  auto at = static_cast<unsigned>(std::countr_zero(lf | 0x10000));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 1), v);
  __m128i keep = _mm_load_si128(row(expansion.keep, at));
  __m128i r = _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, _mm_slli_si128(v, 1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(r, _mm_load_si128(row(expansion.cr_fix, at))));
  return out + 16 + (lf != 0);
}

TRANSLATOR_SSSE3 inline char* expand_ssse3(__m128i v, char* out) {
  unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
  if ((lf & (lf - 1)) != 0) [[unlikely]] {
    alignas(16) char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), v);
    return expand_slowly(bytes, out);
  }
  auto at = static_cast<unsigned>(std::countr_zero(lf | 0x10000));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 1), v);
  __m128i r = _mm_shuffle_epi8(v, _mm_load_si128(row(expansion.spread, at)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(r, _mm_load_si128(row(expansion.cr_fix, at))));
  return out + 16 + (lf != 0);
}

inline std::uint64_t popcount_without_instruction(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555);
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return (x * 0x0101010101010101) >> 56;
}

// The vector finishes read staging[-2, size + 33), which the guard and the
// zeros behind the staged bytes make readable; the zeros they process past
// size come out as zeros, which the returned size leaves out.
// Fixed-size copies of the copy pass, 16 bytes a move.
struct copies_by_16 {
  static void copy64(char* to, const char* from) { std::memcpy(to, from, 64); }
  static void copy32(char* to, const char* from) { std::memcpy(to, from, 32); }
};

struct sse2_ops : copies_by_16 {
  static std::size_t find_word_ends(const char* text, std::size_t from, std::size_t to, std::uint32_t* ends) {
    return find_by_masks<sse2_ops>(text, from, to, ends);
  }
  static std::uint64_t delimiter_mask64(const char* p) { return sse2::delimiter_mask64(p); }
  static std::size_t popcount(std::uint64_t mask) { return popcount_without_instruction(mask); }
  static lookup::probe probe(const char* word, std::size_t size) { return lookup::find_masked(word, size); }

  static std::size_t finish(const char* staging, std::size_t size, char* out, bool crlf) {
    char* const first = out;
    std::size_t i = 0;
    for (; i < size; i += 16) {
      const char* p = staging + i;
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i g = _mm_and_si128(
          _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('g')),
                        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1)), _mm_set1_epi8('n'))),
          _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 2)), _mm_set1_epi8('i')),
                        sse2::delimiters_in(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)))));
      v = _mm_xor_si128(v, _mm_and_si128(g, _mm_set1_epi8('g' ^ '\'')));
      if (crlf) {
        out = expand_sse2(v, out);
      } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
        out += 16;
      }
    }
    return static_cast<std::size_t>(out - first) - (i - size);
  }
};

struct ssse3_ops : copies_by_16 {
  TRANSLATOR_SSSE3 static std::size_t find_word_ends(const char* text, std::size_t from, std::size_t to,
                                                     std::uint32_t* ends) {
    return find_by_masks<ssse3_ops>(text, from, to, ends);
  }
  TRANSLATOR_SSSE3 static std::uint64_t delimiter_mask64(const char* p) { return ssse3::delimiter_mask64(p); }
  TRANSLATOR_SSSE3 static std::size_t popcount(std::uint64_t mask) { return static_cast<std::size_t>(std::popcount(mask)); }
  TRANSLATOR_SSSE3 static lookup::probe probe(const char* word, std::size_t size) { return lookup::find_masked(word, size); }

  TRANSLATOR_SSSE3 static std::size_t finish(const char* staging, std::size_t size, char* out, bool crlf) {
    char* const first = out;
    std::size_t i = 0;
    for (; i < size; i += 16) {
      const char* p = staging + i;
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i g = _mm_and_si128(
          _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('g')),
                        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1)), _mm_set1_epi8('n'))),
          _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 2)), _mm_set1_epi8('i')),
                        ssse3::delimiters_in(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)))));
      v = _mm_xor_si128(v, _mm_and_si128(g, _mm_set1_epi8('g' ^ '\'')));
      if (crlf) {
        out = expand_ssse3(v, out);
      } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
        out += 16;
      }
    }
    return static_cast<std::size_t>(out - first) - (i - size);
  }
};

// 32 bytes at once with at most one LF among them (the usual case): the
// chunk and the chunk shifted by one byte, blended at the LF, whose first
// copy becomes a CR; the last byte, pushed out, is stored once more one
// further on. More LFs: 16 bytes at a time.
TRANSLATOR_AVX2 inline char* expand_avx2(__m256i v, char* out) {
  auto lf = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))));
  if ((lf & (lf - 1)) != 0) [[unlikely]] {
    out = expand_ssse3(_mm256_castsi256_si128(v), out);
    return expand_ssse3(_mm256_extracti128_si256(v, 1), out);
  }
  auto at = static_cast<unsigned>(std::countr_zero(std::uint64_t{lf} | std::uint64_t{1} << 32));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 1), v);
  // Byte i of shifted is byte i - 1 of v (byte 0 is unused).
  __m256i shifted = _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
  __m256i keep = _mm256_load_si256(reinterpret_cast<const __m256i*>(wide_expansion.keep[at]));
  __m256i r = _mm256_blendv_epi8(shifted, v, keep);
  r = _mm256_xor_si256(r, _mm256_load_si256(reinterpret_cast<const __m256i*>(wide_expansion.cr_fix[at])));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), r);
  return out + 32 + (lf != 0);
}

struct avx2_ops {
  TRANSLATOR_AVX2 static std::size_t find_word_ends(const char* text, std::size_t from, std::size_t to,
                                                    std::uint32_t* ends) {
    return find_by_masks<avx2_ops>(text, from, to, ends);
  }
  TRANSLATOR_AVX2 static std::uint64_t delimiter_mask64(const char* p) { return avx2::delimiter_mask64(p); }
  // 32 bytes a move (the compiler's own copies here take 16).
  TRANSLATOR_AVX2 static void copy32(char* to, const char* from) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
  }
  TRANSLATOR_AVX2 static void copy64(char* to, const char* from) {
    copy32(to, from);
    copy32(to + 32, from + 32);
  }
  TRANSLATOR_AVX2 static std::size_t popcount(std::uint64_t mask) { return static_cast<std::size_t>(std::popcount(mask)); }

  // The word cut to its size with bzhi, which saves the mask loads.
  TRANSLATOR_AVX2 static lookup::probe probe(const char* word, std::size_t size) {
    auto n = static_cast<unsigned>(size < lookup::padding ? size : lookup::padding);
    std::uint64_t w0 = bits::load_le64(word), w1 = bits::load_le64(word + 8);
    return lookup::probe_cut(_bzhi_u64(w0, 8 * n), w1 & lookup::table.high_bytes[n], _bzhi_u64(w0 | lookup::fold_all, 8 * n));
  }

  TRANSLATOR_AVX2 static std::size_t finish(const char* staging, std::size_t size, char* out, bool crlf) {
    char* const first = out;
    std::size_t i = 0;
    for (; i < size; i += 32) {
      const char* p = staging + i;
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      __m256i g = _mm256_and_si256(
          _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('g')),
                           _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1)),
                                             _mm256_set1_epi8('n'))),
          _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 2)),
                                             _mm256_set1_epi8('i')),
                           avx2::delimiters_in(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)))));
      v = _mm256_xor_si256(v, _mm256_and_si256(g, _mm256_set1_epi8('g' ^ '\'')));
      if (crlf) {
        out = expand_avx2(v, out);
      } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
        out += 32;
      }
    }
    return static_cast<std::size_t>(out - first) - (i - size);
  }
};

#define TRANSLATOR_KERNEL(name, attributes, ops)                                                                \
  attributes __attribute__((flatten)) core::progress name(const char* text, std::size_t size, std::size_t slice, \
                                                          bool first_may_match, bool crlf, const core::buffers& b,   \
                                                          char*& out) {                                          \
    return core::translate_words<ops>(text, size, slice, first_may_match, crlf, b, out);                       \
  }

TRANSLATOR_KERNEL(translate_sse2, , sse2_ops)
TRANSLATOR_KERNEL(translate_ssse3, TRANSLATOR_SSSE3, ssse3_ops)
TRANSLATOR_KERNEL(translate_avx2, TRANSLATOR_AVX2, avx2_ops)

#endif  // __x86_64__

core::progress translate_scalar(const char* text, std::size_t size, std::size_t slice, bool first_may_match, bool crlf,
                                const core::buffers& b, char*& out) {
  return core::translate_words<core::scalar_ops>(text, size, slice, first_may_match, crlf, b, out);
}

}  // namespace

std::string_view path_name(filter_path path) {
  switch (path) {
    case filter_path::scalar: return "scalar";
    case filter_path::sse2: return "sse2";
    case filter_path::ssse3: return "ssse3";
    case filter_path::avx2: return "avx2";
  }
  return "?";
}

bool path_available(filter_path path) {
  switch (path) {
    case filter_path::scalar:
      return true;
#if defined(__x86_64__)
    case filter_path::sse2:
      return true;
    case filter_path::ssse3:
      __builtin_cpu_init();
      return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    case filter_path::avx2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("popcnt");
#endif
    default:
      return false;
  }
}

filter_path fastest_path() {
#if defined(TRANSLATOR_FIXED_PATH)
  // A build for measuring one path on its own (bench/): that path, if the
  // processor has it.
  if (path_available(filter_path::TRANSLATOR_FIXED_PATH)) return filter_path::TRANSLATOR_FIXED_PATH;
#endif
  for (filter_path path : {filter_path::avx2, filter_path::ssse3, filter_path::sse2})
    if (path_available(path)) return path;
  return filter_path::scalar;
}

namespace core {

translation_kernel kernel_for(filter_path path) {
  switch (path) {
#if defined(__x86_64__)
    case filter_path::sse2: return translate_sse2;
    case filter_path::ssse3: return translate_ssse3;
    case filter_path::avx2: return translate_avx2;
#endif
    default: return translate_scalar;
  }
}

}  // namespace core

}  // namespace translator
