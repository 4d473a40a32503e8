// The letter count, and the ranking and texts of the chart. The count runs
// in one of several instruction-set tiers, chosen at run time: the scalar
// one (two tables of counts per byte value, what DOS runs) and, on x86-64,
// vector ones that count whole vectors and leave the rest of a block to it.
#include "tally.h"

#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "decimal.h"

namespace tally {
namespace {

#if defined(__x86_64__)

#define TALLY_AVX2 __attribute__((target(CPU_TIER_AVX2)))
#define TALLY_AVX512 \
  __attribute__((target(CPU_TIER_AVX512 ",avx512bitalg,gfni")))

// SSE2 and AVX2: each letter compared with every byte, the matches counted
// in byte counters (a compare gives -1 where it matches). A pass takes 6 or
// 7 letters, so that their counters and letters stay in the 16 registers,
// over at most 255 vectors, after which its counters are summed into the
// totals before any can pass 255. The template has no target of its own:
// the kernel that instantiates it has, and inlines it and the primitives
// (flatten), which take and give their vectors by reference, so that no
// vector crosses a function without the instruction set. In text mode the
// last pass also counts the carriage returns, among the bytes as read.
template <class ops, std::size_t letters, bool with_returns = false>
inline void count_pass(const unsigned char* p, std::size_t vectors, std::size_t first, count_table& totals,
                       std::uint64_t* returns = nullptr) {
  using reg = typename ops::reg;
  reg counters[letters], crs;
  for (reg& c : counters) ops::zero(c);
  ops::zero(crs);
  for (std::size_t v = 0; v < vectors; ++v) {
    reg bytes, folded;
    ops::load(bytes, p + v * ops::width);
    ops::fold(folded, bytes);
    if constexpr (with_returns) ops::count_equal(crs, bytes, carriage_return);
#pragma GCC unroll 7
    for (std::size_t i = 0; i < letters; ++i)
      ops::count_equal(counters[i], folded, static_cast<char>('a' + first + i));
  }
  for (std::size_t i = 0; i < letters; ++i) totals[first + i] += ops::sum_bytes(counters[i]);
  if constexpr (with_returns) *returns += ops::sum_bytes(crs);
}

template <class ops, bool text_mode>
inline std::size_t count_by_compares(const unsigned char* text, std::size_t size, count_table& totals,
                                     std::uint64_t& returns) {
  std::size_t done = 0;
  while (size - done >= ops::width) {
    std::size_t vectors = (size - done) / ops::width;
    if (vectors > 255) vectors = 255;
    count_pass<ops, 7>(text + done, vectors, 0, totals);
    count_pass<ops, 7>(text + done, vectors, 7, totals);
    count_pass<ops, 6>(text + done, vectors, 14, totals);
    count_pass<ops, 6, text_mode>(text + done, vectors, 20, totals, &returns);
    done += vectors * ops::width;
  }
  return done;
}

// fold: upper case turned to lower (no other byte becomes a letter).
struct sse2_ops {
  using reg = __m128i;
  static constexpr std::size_t width = 16;
  static void zero(reg& r) { r = _mm_setzero_si128(); }
  static void load(reg& r, const unsigned char* p) { r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void fold(reg& r, const reg& bytes) { r = _mm_or_si128(bytes, _mm_set1_epi8(0x20)); }
  static void count_equal(reg& counters, const reg& folded, char letter) {
    counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(folded, _mm_set1_epi8(letter)));
  }
  static std::uint64_t sum_bytes(const reg& counters) {
    reg sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
};

struct avx2_ops {
  using reg = __m256i;
  static constexpr std::size_t width = 32;
  TALLY_AVX2 static void zero(reg& r) { r = _mm256_setzero_si256(); }
  TALLY_AVX2 static void load(reg& r, const unsigned char* p) {
    r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  TALLY_AVX2 static void fold(reg& r, const reg& bytes) { r = _mm256_or_si256(bytes, _mm256_set1_epi8(0x20)); }
  TALLY_AVX2 static void count_equal(reg& counters, const reg& folded, char letter) {
    counters = _mm256_sub_epi8(counters, _mm256_cmpeq_epi8(folded, _mm256_set1_epi8(letter)));
  }
  TALLY_AVX2 static std::uint64_t sum_bytes(const reg& counters) {
    __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
    __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
  }
};

// Each kernel twice: for add (every byte a character, no carriage returns
// counted) and for add_text.
__attribute__((flatten)) std::size_t count_sse2(const unsigned char* text, std::size_t size, count_table& totals) {
  std::uint64_t uncounted = 0;
  return count_by_compares<sse2_ops, false>(text, size, totals, uncounted);
}

__attribute__((flatten)) std::size_t count_text_sse2(const unsigned char* text, std::size_t size, count_table& totals,
                                                     std::uint64_t& returns) {
  return count_by_compares<sse2_ops, true>(text, size, totals, returns);
}

TALLY_AVX2 __attribute__((flatten)) std::size_t count_avx2(const unsigned char* text, std::size_t size,
                                                            count_table& totals) {
  std::uint64_t uncounted = 0;
  return count_by_compares<avx2_ops, false>(text, size, totals, uncounted);
}

TALLY_AVX2 __attribute__((flatten)) std::size_t count_text_avx2(const unsigned char* text, std::size_t size,
                                                                 count_table& totals, std::uint64_t& returns) {
  return count_by_compares<avx2_ops, true>(text, size, totals, returns);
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

// In text mode the carriage returns are counted too.
template <bool text_mode>
TALLY_AVX512 __attribute__((flatten)) std::size_t count_avx512(const unsigned char* text, std::size_t size,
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

std::size_t count_avx512_bytes(const unsigned char* text, std::size_t size, count_table& totals) {
  std::uint64_t uncounted = 0;
  return count_avx512<false>(text, size, totals, uncounted);
}

#endif  // __x86_64__

letter_tally::vector_count vector_count_for(cpu::tier t) {
  switch (t) {
#if defined(__x86_64__)
    case cpu::tier::sse2: return count_sse2;
    case cpu::tier::avx2: return count_avx2;
    case cpu::tier::avx512: return count_avx512_bytes;
#endif
    default: return nullptr;
  }
}

letter_tally::vector_text_count vector_text_count_for(cpu::tier t) {
  switch (t) {
#if defined(__x86_64__)
    case cpu::tier::sse2: return count_text_sse2;
    case cpu::tier::avx2: return count_text_avx2;
    case cpu::tier::avx512: return count_avx512<true>;
#endif
    default: return nullptr;
  }
}

}  // namespace

// The AVX-512 tier transposes with GFNI and counts with BITALG.
bool tier_available(cpu::tier t) {
  const cpu::features& f = cpu::this_cpu();
  return cpu::runs(t, f, f.avx512bitalg && f.gfni);
}

// Not SSE2: 16 bytes a compare count slower than the scalar tables (on
// Zen 5, 1.4 times the time), so a processor without AVX2 counts by bytes.
cpu::tier fastest_tier() {
  return cpu::fastest(cpu::fixed_tier, {cpu::tier::avx512, cpu::tier::avx2}, tier_available);
}

letter_tally::letter_tally(cpu::tier t)
    : tier_(tier_available(t) ? t : fastest_tier()),
      vector_count_(vector_count_for(tier_)),
      vector_text_count_(vector_text_count_for(tier_)) {}

void letter_tally::add(std::span<const char> text) {
  characters_ += text.size();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t counted = vector_count_ != nullptr ? vector_count_(p, text.size(), totals_) : 0;
  add_bytes(p + counted, text.size() - counted);
}

// The text up to a Ctrl-Z, counted as add counts it, the carriage returns
// with it.
bool letter_tally::add_text(std::span<const char> raw) {
  if (ended_) return true;
  const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
  std::size_t size = raw.size();
  if (const void* end = std::memchr(p, end_of_text, size)) {
    size = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - p);
    ended_ = true;
  }
  std::uint64_t returns = 0;
  std::size_t counted = vector_text_count_ != nullptr ? vector_text_count_(p, size, totals_, returns) : 0;
  returns += add_bytes(p + counted, size - counted);
  characters_ += size - returns;
  return ended_;
}

// The scalar count. The tables count every byte value, so that they tell
// the carriage returns too: it returns how many it met.
std::uint64_t letter_tally::add_bytes(const unsigned char* p, std::size_t size) {
  const auto returns_in_tables = [this] {
    return std::uint64_t{by_byte_[0][carriage_return]} + by_byte_[1][carriage_return];
  };
  std::uint64_t returns = 0;
  while (size > 0) {
    // A piece small enough that no 32-bit count can overflow in it.
    std::size_t piece = size < (std::size_t{1} << 30) ? size : (std::size_t{1} << 30);
    if (unfolded_ + piece > std::numeric_limits<std::uint32_t>::max()) fold();
    unfolded_ += piece;
    const std::uint64_t before = returns_in_tables();
    std::size_t i = 0;
    for (; i + 4 <= piece; i += 4) {
      ++by_byte_[0][p[i]];
      ++by_byte_[1][p[i + 1]];
      ++by_byte_[0][p[i + 2]];
      ++by_byte_[1][p[i + 3]];
    }
    for (; i < piece; ++i) ++by_byte_[0][p[i]];
    returns += returns_in_tables() - before;
    p += piece;
    size -= piece;
  }
  return returns;
}

void letter_tally::fold() {
  for (auto& table : by_byte_) {
    for (std::size_t i = 0; i < letter_count; ++i) totals_[i] += table['A' + i] + table['a' + i];
    table.fill(0);
  }
  unfolded_ = 0;
}

count_table letter_tally::counts() const {
  count_table counts = totals_;
  for (const auto& table : by_byte_)
    for (std::size_t i = 0; i < letter_count; ++i) counts[i] += table['A' + i] + table['a' + i];
  return counts;
}

void rank_letters(letter_table& letters, count_table& counts) {
  for (std::size_t k = 0; k + 1 < letter_count;) {
    if (counts[k] < counts[k + 1]) {
      std::swap(counts[k], counts[k + 1]);
      std::swap(letters[k], letters[k + 1]);
      k = 0;
    } else {
      ++k;
    }
  }
}

namespace {

// "%-7lu": the count, padded with blanks to at least 7 characters. Printed
// with 32-bit operations only (decimal.h), for the 16-bit build.
void append_count(std::string& text, std::uint64_t count) {
  char digits[decimal::max_digits];
  std::size_t size = decimal::write_digits(count, digits);
  text.append(digits, size);
  if (size < 7) text.append(7 - size, ' ');
}

}  // namespace

std::string chart_row(char left_letter, std::uint64_t left_count, char right_letter, std::uint64_t right_count) {
  std::string row;
  row += left_letter;
  row += " = ";
  append_count(row, left_count);
  row.append(22, ' ');
  row += right_letter;
  row += " = ";
  append_count(row, right_count);
  row += '\n';
  return row;
}

std::string chart(std::string_view file_name, const letter_table& letters, const count_table& counts) {
  std::string text = "Letter Frequency Chart for ";
  text.append(file_name).append(":\n");
  for (std::size_t r = 0; r < 13; ++r) text += chart_row(letters[r], counts[r], letters[r + 13], counts[r + 13]);
  text += "\r\nProcessing complete.\n";
  return text;
}

std::string usage_screen(std::string_view program_path) {
  static constexpr std::string_view lines[8] = {
      "Displays the letter frequency of any text file.",
      "",
      "Usage:",
      "   ABCTALLY[.EXE] filename",
      "",
      "",
      "Counts A to Z, either case, and ranks them by count.",
      "Rebuilt from the DOS original: see its README.",
  };
  std::string text = "ABCTALLY.EXE (";
  text.append(program_path).append(")\n");
  for (std::string_view line : lines) text.append(line).append(55 - line.size(), ' ').append("\n");
  return text;
}

}  // namespace tally
