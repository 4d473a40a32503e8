// The filter's block handling around its inner loop (filter_core.h): each
// block is copied behind the word carried over from the last one, without
// its NULs and with zeros behind it, so that the inner loop never has to
// check where the text ends; what is left unfinished at its end is carried.
#include "filter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "delimiters.h"
#include "filter_core.h"
#include "keyword_lookup.h"
#include "keyword_table.h"

namespace translator {
namespace {

// Eight bytes at a time: whether a word holds a zero byte (the borrow of
// a byte that was zero reaches its top bit, and only such a borrow does).
constexpr std::uint64_t low_bits = 0x0101010101010101, high_bits = 0x8080808080808080;
bool holds_a_zero(std::uint64_t word) { return ((word - low_bits) & ~word & high_bits) != 0; }

// Copies text to out without its NULs; returns the bytes written. Stretches
// without a NUL go through memchr and memcpy, as fast as the library can;
// from a NUL on, 64 bytes at a time: a chunk of NULs alone is skipped
// whole, one with NULs among other bytes is copied without a branch per
// byte (each byte stored, the next store one further only behind a kept
// byte), and the first chunk without a NUL goes back to memchr. A run of
// NULs costs about what a run of letters does, and NULs scattered among
// letters a store per byte, not a call per NUL. out never runs ahead of the
// text: a store lands at most as far along as the byte read.
std::size_t copy_without_nuls(std::span<const char> text, char* out) {
  constexpr std::size_t chunk = 64;
  const char* p = text.data();
  const char* const end = p + text.size();
  char* const first = out;
  const auto keep_non_nuls = [&out](const char* from, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      *out = from[i];
      out += from[i] != '\0';
    }
  };
  while (p < end) {
    const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<std::size_t>(end - p)));
    const char* stop = nul ? nul : end;
    std::memcpy(out, p, static_cast<std::size_t>(stop - p));
    out += stop - p;
    p = stop;
    if (p == end) break;
    while (static_cast<std::size_t>(end - p) >= chunk) {
      std::uint64_t words[chunk / 8];
      std::memcpy(words, p, chunk);
      std::uint64_t any_bits = 0;
      bool nuls = false;
      for (std::uint64_t word : words) {
        any_bits |= word;
        nuls |= holds_a_zero(word);
      }
      if (!nuls) break;
      if (any_bits != 0) keep_non_nuls(p, chunk);
      p += chunk;
    }
    if (static_cast<std::size_t>(end - p) < chunk) {
      keep_non_nuls(p, static_cast<std::size_t>(end - p));
      p = end;
    }
  }
  return static_cast<std::size_t>(out - first);
}

// Where the kernels' 64-byte loads of text and staging begin: at a multiple
// of 64, so that the chunk loads of the first and the last pass each stay
// within one cache line.
constexpr std::size_t chunk_alignment = 64;

template <typename T>
T* aligned_in(std::vector<T>& buffer, std::size_t offset) {
  auto address = reinterpret_cast<std::uintptr_t>(buffer.data() + offset);
  return reinterpret_cast<T*>((address + chunk_alignment - 1) & ~(std::uintptr_t{chunk_alignment} - 1));
}

// Grows a buffer to exactly the size asked for, never more: the buffers
// follow the largest block seen, and memory stays proportional to it (a
// doubling would double the smallest systems' heap for a carried word).
template <typename Buffer>
void grow_to(Buffer& buffer, std::size_t size) {
  if (buffer.size() >= size) return;
  buffer.reserve(size);
  buffer.resize(size);
}

}  // namespace

translation_filter::translation_filter(line_ends ends, std::optional<tiers::tier> wanted)
    : crlf_(ends == line_ends::crlf) {
  const tiers::kernel<filter_kernel>& chosen = choose_kernel(wanted);
  tier_ = chosen.level;
  kernel_ = chosen.run.translate;
}

void translation_filter::reserve_slice(std::size_t slice) {
  if (slice <= slice_) return;
  slice_ = slice;
  grow_to(ends_, core::ends_needed(slice));
  grow_to(hits_, core::hits_needed(slice));
  // All zeros, the guard among them, which is never written: not grown in
  // place, since the bytes staged before would be kept, and the guard is
  // found where the alignment puts it in the new buffer.
  staging_.assign(core::staging_needed(slice) + chunk_alignment, 0);
}

void translation_filter::reserve(std::size_t block_size) {
  grow_to(produced_, (std::max(block_size, carry_limit) + carry_limit) * core::growth + core::output_slack);
  const std::size_t piece = std::min(block_size, piece_limit);
  grow_to(work_, carry_limit + piece + core::text_padding + chunk_alignment);
  reserve_slice(std::clamp<std::size_t>(carry_limit + piece, 1, core::max_slice));
}

char* translation_filter::translate_piece(std::span<const char> piece, char* out) {
  // A carried word fits where the kernel stages an open word whole, and a
  // piece with the word carried into it has offsets that a hit can hold.
  static_assert(carry_limit <= core::open_word_limit && piece_limit + carry_limit < core::largest_text);
  std::size_t needed = carried_size_ + piece.size() + core::text_padding + chunk_alignment;
  grow_to(work_, needed);
  char* const text = aligned_in(work_, 0);
  std::memcpy(text, carried_.data(), carried_size_);
  std::size_t size = carried_size_ + copy_without_nuls(piece, text + carried_size_);
  std::memset(text + size, 0, core::text_padding);

  std::size_t slice = std::clamp<std::size_t>(size, 1, core::max_slice);
  reserve_slice(slice);
  core::buffers buffers{ends_.data(), hits_.data(), aligned_in(staging_, core::staging_guard)};
  core::progress done = kernel_(text, size, slice_, !carried_spilled_, crlf_, buffers, out);
  if (done.word > 0) carried_spilled_ = false;  // the carried word has ended

  std::size_t open = size - done.word;
  if (open > carry_limit) {
    constexpr std::size_t kept = core::ing_rule_bytes;
    std::memcpy(out, text + done.written, size - kept - done.written);
    out += size - kept - done.written;
    std::memcpy(carried_.data(), text + size - kept, kept);
    carried_size_ = kept;
    carried_spilled_ = true;
  } else {
    std::memcpy(carried_.data(), text + done.word, open);
    carried_size_ = open;
  }
  return out;
}

std::string_view translation_filter::push(std::span<const char> text) {
  std::size_t needed = (text.size() + carry_limit) * core::growth + core::output_slack;
  grow_to(produced_, needed);
  char* out = produced_.data();
  while (!text.empty()) {
    std::size_t piece = std::min(text.size(), piece_limit);
    out = translate_piece(text.first(piece), out);
    text = text.subspan(piece);
  }
  return {produced_.data(), static_cast<std::size_t>(out - produced_.data())};
}

std::string_view translation_filter::finish() {
  std::size_t needed = carry_limit * core::growth + core::output_slack;
  grow_to(produced_, needed);
  char* out = produced_.data();
  std::string_view word(carried_.data(), carried_size_);
  int match = carried_spilled_ ? lookup::none : lookup::find(word);
  if (match != lookup::none) word = translations[static_cast<std::size_t>(match)];
  // The "ing" rule as the finish applies it: a delimiter stands behind the
  // word, and two zeros before it.
  static_assert(carry_limit <= core::open_word_limit && sizeof(core::translation_slot) <= core::open_word_limit);
  std::array<char, 2 + core::open_word_limit + 1> staged{};
  std::memcpy(staged.data() + 2, word.data(), word.size());
  staged[2 + word.size()] = ' ';
  core::scalar_ops::finish(staged.data() + 2, word.size(), out, false);
  carried_size_ = 0;
  carried_spilled_ = false;
  return {produced_.data(), word.size()};
}

std::optional<std::size_t> translation_filter::fresh_from(std::span<const char> text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (is_delimiter_byte(text[i])) return i + 1;
  return std::nullopt;
}

void translation_filter::join(const translation_filter& later) {
  carried_ = later.carried_;
  carried_size_ = later.carried_size_;
  carried_spilled_ = later.carried_spilled_;
}

void translation_filter::restart() {
  carried_size_ = 0;
  carried_spilled_ = false;
}

}  // namespace translator
