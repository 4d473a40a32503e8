// The bytes are classified 64 at a time into a mask of letters and one of
// word bytes: one byte at a time in the scalar tier (what DOS runs), 16, 32
// or 64 at once in the vector tiers, chosen at run time. Each word then
// costs two bit scans, its first letter and the byte that ends it, and a
// stretch without letters costs nothing more; the vector tiers also pass
// over a chunk at once when no run of word bytes in it is long enough to
// be reported (most of a binary file). A word that lies within one block
// is written straight from the block; one that straddles blocks is held,
// and only while it can still be reported (at most 254 bytes).
#include "scanner.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "bits.h"
#include "decimal.h"

namespace scanner {
namespace {

constexpr std::string_view heading_lf = "\nWords found:\n";
constexpr std::string_view heading_crlf = "\r\nWords found:\r\n";
// What push may write past the words it reports: the vector tiers copy a
// word in whole vectors.
constexpr std::size_t copy_slack = 64;

inline bool is_letter(char c) {
  auto folded = static_cast<unsigned char>(c | 0x20);
  return folded >= 'a' && folded <= 'z';
}

// memcpy of an empty view may be handed a null pointer, which it must not be.
char* put(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Byte by byte: what targets without vector instructions run. Exactly 64
// bytes must be readable at p.
struct scalar_ops {
  static constexpr bool skips_chunks = false;

  static chunk_masks masks64(const char* p) {
    chunk_masks m;
    for (int i = 0; i < 64; ++i) {
      m.letters |= std::uint64_t{is_letter(p[i])} << i;
      m.word_bytes |= std::uint64_t{is_letter(p[i]) || p[i] == ' '} << i;
    }
    return m;
  }
  // The last left (under 64) bytes of a block.
  static chunk_masks masks_tail(const char* p, std::size_t left) {
    char tail[64] = {};  // zeros: neither letters nor spaces
    std::memcpy(tail, p, left);
    return masks64(tail);
  }
  static char* copy(char* out, std::string_view word, const char*) { return put(out, word); }
};

#if defined(__x86_64__)

#define SCANNER_AVX2 __attribute__((target(CPU_TIER_AVX2)))
#define SCANNER_AVX512 __attribute__((target(CPU_TIER_AVX512)))

// The templates below have no target of their own: the kernel that
// instantiates them has, and inlines them and the primitives (flatten),
// which take and give their vectors by reference, so that no vector crosses
// a function without the instruction set.

// A word copied in whole vectors when the block has room to read past it,
// else as it is.
template <class vec>
inline char* copy_by_vectors(char* out, std::string_view word, const char* readable_end) {
  if (static_cast<std::size_t>(readable_end - word.data()) < word.size() + vec::width) return put(out, word);
  for (std::size_t i = 0; i < word.size(); i += vec::width) vec::copy(out + i, word.data() + i);
  return out + word.size();
}

// SSE2 and AVX2: with the case folded, the letters are moved to the bottom
// of the signed range ('a' to -128), where one compare finds them.
template <class vec>
inline chunk_masks masks_by_compares(const char* p) {
  using reg = typename vec::reg;
  chunk_masks m;
  for (std::size_t i = 0; i < 64; i += vec::width) {
    reg bytes, work, constant;
    vec::load(bytes, p + i);
    vec::set1(constant, 0x20);
    vec::or_(work, bytes, constant);
    vec::set1(constant, static_cast<char>(0x80 - 'a'));
    vec::add(work, work, constant);
    vec::set1(constant, static_cast<char>(-128 + 26));
    vec::greater(work, constant, work);
    std::uint64_t letters = vec::movemask(work);
    vec::set1(constant, ' ');
    vec::equal(work, bytes, constant);
    std::uint64_t spaces = vec::movemask(work);
    m.letters |= letters << i;
    m.word_bytes |= (letters | spaces) << i;
  }
  return m;
}

template <class vec>
struct compare_ops {
  static constexpr bool skips_chunks = true;
  static chunk_masks masks64(const char* p) { return masks_by_compares<vec>(p); }
  static chunk_masks masks_tail(const char* p, std::size_t left) {
    alignas(64) char tail[64] = {};
    std::memcpy(tail, p, left);
    return masks_by_compares<vec>(tail);
  }
  static char* copy(char* out, std::string_view word, const char* readable_end) {
    return copy_by_vectors<vec>(out, word, readable_end);
  }
};

struct sse2_vec {
  using reg = __m128i;
  static constexpr std::size_t width = 16;
  static void load(reg& r, const char* p) { r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void copy(char* to, const char* from) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
  }
  static void set1(reg& r, char c) { r = _mm_set1_epi8(c); }
  static void or_(reg& r, const reg& a, const reg& b) { r = _mm_or_si128(a, b); }
  static void add(reg& r, const reg& a, const reg& b) { r = _mm_add_epi8(a, b); }
  static void greater(reg& r, const reg& a, const reg& b) { r = _mm_cmpgt_epi8(a, b); }
  static void equal(reg& r, const reg& a, const reg& b) { r = _mm_cmpeq_epi8(a, b); }
  static std::uint64_t movemask(const reg& v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }
};

struct avx2_vec {
  using reg = __m256i;
  static constexpr std::size_t width = 32;
  SCANNER_AVX2 static void load(reg& r, const char* p) { r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  SCANNER_AVX2 static void copy(char* to, const char* from) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
  }
  SCANNER_AVX2 static void set1(reg& r, char c) { r = _mm256_set1_epi8(c); }
  SCANNER_AVX2 static void or_(reg& r, const reg& a, const reg& b) { r = _mm256_or_si256(a, b); }
  SCANNER_AVX2 static void add(reg& r, const reg& a, const reg& b) { r = _mm256_add_epi8(a, b); }
  SCANNER_AVX2 static void greater(reg& r, const reg& a, const reg& b) { r = _mm256_cmpgt_epi8(a, b); }
  SCANNER_AVX2 static void equal(reg& r, const reg& a, const reg& b) { r = _mm256_cmpeq_epi8(a, b); }
  SCANNER_AVX2 static std::uint64_t movemask(const reg& v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
  }
};

// AVX-512: the compares give masks; the last bytes of a block are loaded
// under a mask (zeros past them: neither letters nor spaces).
struct avx512_vec {
  static constexpr std::size_t width = 64;
  SCANNER_AVX512 static void copy(char* to, const char* from) { _mm512_storeu_si512(to, _mm512_loadu_si512(from)); }
};

struct avx512_ops {
  static constexpr bool skips_chunks = true;
  SCANNER_AVX512 static chunk_masks masks_of(__m512i v) {
    __m512i index = _mm512_sub_epi8(_mm512_or_si512(v, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('a'));
    std::uint64_t letters = _mm512_cmplt_epu8_mask(index, _mm512_set1_epi8(26));
    return {letters, letters | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(' '))};
  }
  SCANNER_AVX512 static chunk_masks masks64(const char* p) { return masks_of(_mm512_loadu_si512(p)); }
  SCANNER_AVX512 static chunk_masks masks_tail(const char* p, std::size_t left) {
    return masks_of(_mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(left)), p));
  }
  SCANNER_AVX512 static char* copy(char* out, std::string_view word, const char* readable_end) {
    return copy_by_vectors<avx512_vec>(out, word, readable_end);
  }
};

#endif  // __x86_64__

// Bits from `from` (0 to 64) up.
inline std::uint64_t bits_from(unsigned from) { return from >= 64 ? 0 : ~std::uint64_t{0} << from; }

}  // namespace

// Each tier's push, compiled for its instruction set.
struct tier_kernels {
  static std::string_view push_scalar(word_scanner& s, std::span<const char> bytes) {
    return s.push_with<scalar_ops>(bytes);
  }
#if defined(__x86_64__)
  __attribute__((flatten)) static std::string_view push_sse2(word_scanner& s, std::span<const char> bytes) {
    return s.push_with<compare_ops<sse2_vec>>(bytes);
  }
  SCANNER_AVX2 __attribute__((flatten)) static std::string_view push_avx2(word_scanner& s, std::span<const char> bytes) {
    return s.push_with<compare_ops<avx2_vec>>(bytes);
  }
  SCANNER_AVX512 __attribute__((flatten)) static std::string_view push_avx512(word_scanner& s,
                                                                             std::span<const char> bytes) {
    return s.push_with<avx512_ops>(bytes);
  }
#endif

  static word_scanner::push_kernel kernel_for(cpu::tier t) {
    switch (t) {
#if defined(__x86_64__)
      case cpu::tier::sse2: return push_sse2;
      case cpu::tier::avx2: return push_avx2;
      case cpu::tier::avx512: return push_avx512;
#endif
      default: return push_scalar;
    }
  }
};

bool tier_available(cpu::tier t) { return cpu::runs(t, cpu::this_cpu()); }

cpu::tier fastest_tier() {
  return cpu::fastest(cpu::fixed_tier, {cpu::tier::avx512, cpu::tier::avx2, cpu::tier::sse2}, tier_available);
}

word_scanner::word_scanner(const scan_settings& settings, cpu::tier t, line_ends ends)
    : tier_(tier_available(t) ? t : fastest_tier()),
      push_(tier_kernels::kernel_for(tier_)),
      wordlen_(static_cast<std::uint16_t>(settings.wordlen)),
      quiet_(settings.quiet),
      exact_(settings.exact),
      nospaces_(settings.nospaces),
      crlf_(ends == line_ends::crlf),
      heading_(crlf_ ? heading_crlf : heading_lf) {
  // A run of n word bytes starts where the mask ANDed with itself shifted by
  // 1, 2, 4, ... (n - 1 in all) still has a bit.
  std::size_t n = wordlen_ > 0 ? wordlen_ : 1;
  no_run_long_enough_ = n > 64;
  for (std::size_t left = n - 1, step = 1; left > 0 && !no_run_long_enough_; step *= 2) {
    std::size_t shift = step < left ? step : left;
    run_shifts_[run_shift_count_++] = static_cast<std::uint8_t>(shift);
    left -= shift;
  }
}

bool word_scanner::qualifies(std::size_t length) const {
  return length >= wordlen_ && length <= longest_word && (!exact_ || length == wordlen_);
}

// With no word open before it: whether a chunk's word bytes may hold a
// word to report, or one that goes on past the chunk (last: its last byte).
bool word_scanner::may_hold_a_word(std::uint64_t word_bytes, std::uint64_t last) const {
  if ((word_bytes & last) != 0) return true;
  if (no_run_long_enough_) return false;
  std::uint64_t runs = word_bytes;
  for (std::size_t i = 0; i < run_shift_count_; ++i) runs &= runs >> run_shifts_[i];
  return runs != 0;
}

// Writes one reported word, made of what was held and what follows in the block.
template <class ops>
char* word_scanner::report(char* out, std::string_view held, std::string_view rest, const char* readable_end) {
  if (++words_found_ == 1 && !quiet_) out = put(out, heading_);
  out = ops::copy(put(out, held), rest, readable_end);
  if (crlf_) *out++ = '\r';
  *out++ = '\n';
  return out;
}

void word_scanner::hold(std::string_view part) {
  if (current_size_ < longest_word) {
    std::size_t room = longest_word - current_size_;
    std::memcpy(current_word_.data() + current_size_, part.data(), part.size() < room ? part.size() : room);
  }
  current_size_ += part.size();
  in_word_ = true;
}

std::size_t word_scanner::room_for(std::size_t size) const {
  // Every word of the block with its line end (a word of one letter and the
  // byte that ends it give three bytes with CR LF), the held word, the
  // heading, and what a copy may write past its word.
  return size + (crlf_ ? size / 2 + 1 : 0) + longest_word + heading_.size() + 4 + copy_slack;
}

std::string_view word_scanner::push(std::span<const char> bytes) { return push_(*this, bytes); }

template <class ops>
std::string_view word_scanner::push_with(std::span<const char> bytes) {
  std::size_t needed = room_for(bytes.size());
  if (produced_.size() < needed) produced_.resize(needed);
  char* const first = produced_.data();
  char* out = first;
  const char* const end = bytes.data() + bytes.size();
  bytes_read_ += bytes.size();

  // The word being read starts at `start`, behind the held bytes if it
  // began in an earlier block (`held`).
  bool held = in_word_;
  const char* start = in_word_ ? bytes.data() : nullptr;
  auto end_word = [&](const char* stop) {
    std::string_view rest(start, static_cast<std::size_t>(stop - start));
    std::size_t size = (held ? current_size_ : 0) + rest.size();
    // A word that qualifies is no longer than what is held of it.
    if (qualifies(size))
      out = report<ops>(out, held ? std::string_view(current_word_.data(), current_size_) : "", rest, end);
    held = false;
    current_size_ = 0;
    start = nullptr;
  };

  for (const char* chunk = bytes.data(); chunk < end; chunk += 64) {
    auto left = static_cast<std::size_t>(end - chunk);
    chunk_masks m = left >= 64 ? ops::masks64(chunk) : ops::masks_tail(chunk, left);
    if (nospaces_) m.word_bytes = m.letters;
    const std::uint64_t last = left >= 64 ? std::uint64_t{1} << 63 : std::uint64_t{1} << (left - 1);
    if constexpr (ops::skips_chunks) {
      if (start == nullptr && !may_hold_a_word(m.word_bytes, last)) continue;
    }
    const std::uint64_t valid = last | (last - 1);
    unsigned at = 0;  // bits below are done with
    for (;;) {
      if (start != nullptr) {
        std::uint64_t enders = ~m.word_bytes & valid & bits_from(at);
        if (enders == 0) break;  // the word goes on in the next chunk
        auto stop = static_cast<unsigned>(bits::lowest_set_bit(enders));
        end_word(chunk + stop);
        at = stop + 1;  // the byte that ended the word belongs to none
      }
      std::uint64_t starts = m.letters & bits_from(at);
      if (starts == 0) break;
      auto letter = static_cast<unsigned>(bits::lowest_set_bit(starts));
      start = chunk + letter;
      at = letter + 1;
    }
  }
  in_word_ = start != nullptr;
  if (in_word_) hold({start, static_cast<std::size_t>(end - start)});  // current_size_ is 0 unless held
  return {first, static_cast<std::size_t>(out - first)};
}

std::string_view word_scanner::finish() {
  std::size_t needed = room_for(0);
  if (produced_.size() < needed) produced_.resize(needed);
  char* const first = produced_.data();
  char* out = first;
  if (in_word_ && qualifies(current_size_))
    out = report<scalar_ops>(out, {current_word_.data(), current_size_}, {}, nullptr);
  in_word_ = false;
  current_size_ = 0;
  return {first, static_cast<std::size_t>(out - first)};
}

std::string opening_lines(const scan_settings& settings) {
  std::string lines = "Opening file " + settings.filename + "...\n";
  lines += "Examining file for words of ";
  lines += settings.exact ? "exactly " : "at least ";
  lines += std::to_string(settings.wordlen) + " chars.\n";
  lines += "Beginning search...\n";
  return lines;
}

std::string summary_lines(const word_scanner& scanner) {
  std::string lines = "\nClosing file\n";
  // The 64-bit counts are printed with 32-bit operations only (decimal.h).
  lines += decimal::to_string(scanner.words_found()) + " words found, ";
  lines += scanner.more_than() ? "more than " : " ";
  lines += decimal::to_string(scanner.chars_parsed()) + " characters parsed.\n";
  return lines;
}

}  // namespace scanner
