// The bytes are classified 64 at a time (with SSE2 where the target has it)
// into a mask of letters and one of word bytes; each word then costs two bit
// scans, its first letter and the byte that ends it, and a stretch without
// letters costs nothing more. A word that lies within one block is written
// straight from the block; one that straddles blocks is held, and only
// while it can still be reported (at most 254 bytes).
#include "scanner.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bits.h"
#include "decimal.h"

namespace scanner {
namespace {

constexpr std::string_view words_found_heading = "\nWords found:\n";

inline bool is_letter(char c) {
  auto folded = static_cast<unsigned char>(c | 0x20);
  return folded >= 'a' && folded <= 'z';
}

// Exactly 64 bytes must be readable at p. Byte by byte: the path of
// targets without vector instructions.
inline chunk_masks scalar_masks64(const char* p) {
  chunk_masks m;
  for (int i = 0; i < 64; ++i) {
    m.letters |= std::uint64_t{is_letter(p[i])} << i;
    m.word_bytes |= std::uint64_t{is_letter(p[i]) || p[i] == ' '} << i;
  }
  return m;
}

#if defined(__SSE2__)
inline chunk_masks vector_masks64(const char* p) {
  chunk_masks m;
  for (int i = 0; i < 4; ++i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    // Signed compares: bytes from 0x80 up are negative, never a letter.
    __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
    __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)),
                                    _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1)));
    __m128i spaces = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
    auto letter_bits = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(letters)));
    auto space_bits = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(spaces)));
    m.letters |= letter_bits << (16 * i);
    m.word_bytes |= (letter_bits | space_bits) << (16 * i);
  }
  return m;
}
#else
inline chunk_masks vector_masks64(const char* p) { return scalar_masks64(p); }
#endif

// Bits from `from` (0 to 64) up.
inline std::uint64_t bits_from(unsigned from) { return from >= 64 ? 0 : ~std::uint64_t{0} << from; }

}  // namespace

word_scanner::word_scanner(const scan_settings& settings, scan_path path)
    : scalar_(path == scan_path::scalar),
      wordlen_(static_cast<std::uint16_t>(settings.wordlen)),
      quiet_(settings.quiet),
      exact_(settings.exact),
      nospaces_(settings.nospaces) {}

bool word_scanner::qualifies(std::size_t length) const {
  return length >= wordlen_ && length <= longest_word && (!exact_ || length == wordlen_);
}

namespace {

// memcpy of an empty view may be handed a null pointer, which it must not be.
char* put(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

// Writes one reported word, made of what was held and what follows in the block.
char* word_scanner::report(char* out, std::string_view held, std::string_view rest) {
  if (++words_found_ == 1 && !quiet_) out = put(out, words_found_heading);
  out = put(put(out, held), rest);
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

std::string_view word_scanner::push(std::span<const char> bytes) {
  return scalar_ ? push_with<scalar_masks64>(bytes) : push_with<vector_masks64>(bytes);
}

template <chunk_masks (*masks64)(const char*)>
std::string_view word_scanner::push_with(std::span<const char> bytes) {
  // At most: every word of the block with its line end, the held word and the heading.
  std::size_t needed = bytes.size() + longest_word + words_found_heading.size() + 2;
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
    if (qualifies(size)) out = report(out, held ? std::string_view(current_word_.data(), current_size_) : "", rest);
    held = false;
    current_size_ = 0;
    start = nullptr;
  };

  for (const char* chunk = bytes.data(); chunk < end; chunk += 64) {
    auto left = static_cast<std::size_t>(end - chunk);
    chunk_masks m;
    if (left >= 64) {
      m = masks64(chunk);
    } else {
      char tail[64] = {};  // zeros: neither letters nor spaces
      std::memcpy(tail, chunk, left);
      m = masks64(tail);
    }
    if (nospaces_) m.word_bytes = m.letters;
    const std::uint64_t valid = left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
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
  if (produced_.size() < longest_word + words_found_heading.size() + 2)
    produced_.resize(longest_word + words_found_heading.size() + 2);
  char* const first = produced_.data();
  char* out = first;
  if (in_word_ && qualifies(current_size_)) out = report(out, {current_word_.data(), current_size_}, {});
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
