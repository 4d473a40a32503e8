// Each block is copied behind the word carried over from the last one into
// a work buffer with zeros before and behind it, dropping NULs on the way.
// With that, no step has to check where the text ends: a lookup may read 16
// bytes from any word, a copy 32, and the "ing" test the 3 bytes before a
// word's end.
//
// Words are found 64 bytes at a time and handled in batches, in two passes.
// The first looks every word of the batch up without branching on the
// result, so that the lookups of neighbouring words overlap; it notes what
// each word becomes. The second writes the batch, again without branching on
// what a word became: each word is one 32-byte copy, from its translation or
// from the text, and its delimiter.
#include "filter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "bits.h"
#include "keyword_lookup.h"
#include "keyword_table.h"
#include "delimiters.h"

namespace translator {
namespace {

constexpr std::size_t slack = 64;  // writable bytes behind what a call may produce

// Each translation as it is written: the "ing" rule applied, in a 32-byte
// slot so that it is copied with two stores whatever its length. The slot
// behind the last is the lookup's sentinel, read but never used.
using translation_slot = std::array<char, 32>;

constexpr std::array<translation_slot, keyword_count + 1> rendered = [] {
  std::array<translation_slot, keyword_count + 1> all{};
  for (std::size_t i = 0; i < keyword_count; ++i) {
    std::string_view t = translations[i];
    std::copy(t.begin(), t.end(), all[i].begin());
    if (t.size() >= 3 && t.substr(t.size() - 3) == "ing") all[i][t.size() - 1] = '\'';
  }
  return all;
}();

constexpr std::array<std::uint32_t, keyword_count + 1> rendered_sizes = [] {
  std::array<std::uint32_t, keyword_count + 1> sizes{};
  for (std::size_t i = 0; i < keyword_count; ++i) sizes[i] = static_cast<std::uint32_t>(translations[i].size());
  return sizes;
}();

static_assert(std::all_of(translations.begin(), translations.end(), [](std::string_view t) { return t.size() <= 32; }));

// The most a byte of input can become: a keyword replaced by its translation.
constexpr std::size_t growth = [] {
  std::size_t most = 1;
  for (std::size_t i = 0; i < keyword_count; ++i) {
    std::size_t k = keyword_entries[i].keyword.size();
    most = std::max(most, (translations[i].size() + k - 1) / k);
  }
  return most;
}();

inline void copy16(char* to, const char* from) { std::memcpy(to, from, 16); }

// Copies text to out without its NULs; returns the bytes written.
std::size_t copy_without_nuls(std::span<const char> text, char* out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  char* const first = out;
  while (p < end) {
    const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<std::size_t>(end - p)));
    const char* stop = nul ? nul : end;
    std::memcpy(out, p, static_cast<std::size_t>(stop - p));
    out += stop - p;
    p = stop + 1;
  }
  return static_cast<std::size_t>(out - first);
}

// The bytes at p..p+2 are "ing".
inline bool is_ing(const char* p) { return (p[0] == 'i') & (p[1] == 'n') & (p[2] == 'g'); }

// The same, for a p whose fourth byte may be read too.
inline bool is_ing4(const char* p) {
  return (bits::load_le32(p) & 0xFFFFFF) == ('i' | 'n' << 8 | 'g' << 16);
}

}  // namespace

bool is_delimiter(char c) { return is_delimiter_byte(c); }

bool ends_in_ing(std::string_view word) { return word.size() >= 3 && is_ing(word.data() + word.size() - 3); }

char* translation_filter::reserve_output(std::size_t input_size) {
  std::size_t needed = (input_size + carry_limit) * growth + slack;
  if (produced_.size() < needed) produced_.resize(needed);
  return produced_.data();
}

char* translation_filter::write_batch(char* out, std::size_t count) const {
  for (std::size_t i = 0; i < count; ++i) {
    const word_output w = batch_[i];  // a copy: stores through out could alias the batch
    if (w.size <= 32) [[likely]] {
      copy16(out, w.bytes);
      copy16(out + 16, w.bytes + 16);
    } else {
      std::memcpy(out, w.bytes, w.size);  // a long word, no keyword
    }
    out += w.size;
    *out = '\'';  // kept only when the apostrophe is due
    out += w.apostrophe;
    *out++ = w.delimiter;
  }
  return out;
}

// The rest of a word too long for any keyword, whose start has been
// written already (the last three bytes held back are its start here), and
// its delimiter.
char* translation_filter::write_long_word(char* out, const char* word, const char* stop) {
  auto size = static_cast<std::size_t>(stop - word);
  std::memcpy(out, word, size);
  if (ends_in_ing({word, size})) out[size - 1] = '\'';
  out[size] = *stop;
  return out + size + 1;
}

// Writes every word of [begin, end) that a delimiter ends; returns where the
// unfinished word behind the last delimiter starts (end if there is none).
const char* translation_filter::translate(const char* begin, const char* end, char*& out) {
  const char* word = begin;
  std::size_t batched = 0;
  // What the word ending at stop becomes, chosen with masks only.
  auto note = [&](const char* stop, lookup::found f) {
    auto size = static_cast<std::uint32_t>(stop - word);
    auto matched = static_cast<std::uint32_t>(f.match_mask);
    // Reads before a short word land on its delimiter or the guard, never
    // "ing"; the fourth byte read is the delimiter at stop.
    std::uint32_t ing = lookup::opaque(std::uint32_t{is_ing4(stop - 3)}) & ~matched & 1;
    auto bytes = (reinterpret_cast<std::uintptr_t>(word) & ~f.match_mask) |
                 (reinterpret_cast<std::uintptr_t>(rendered[f.candidate].data()) & f.match_mask);
    std::uint32_t own_size = size - ing;
    word_output& w = batch_[batched++];
    w.bytes = reinterpret_cast<const char*>(bytes);
    w.size = own_size ^ ((own_size ^ rendered_sizes[f.candidate]) & matched);
    w.apostrophe = static_cast<std::uint8_t>(ing);
    w.delimiter = *stop;
    word = stop + 1;
  };

  const char* chunk = begin;
  if (carried_spilled_) {
    // The word that began in an earlier block is too long for any keyword.
    while (chunk < end && !is_delimiter(*chunk)) ++chunk;
    if (chunk == end) return begin;
    out = write_long_word(out, word, chunk);
    word = chunk = chunk + 1;
  }
  for (; chunk < end; chunk += 64) {
    std::uint64_t ends = delimiter_mask64(chunk);
    std::size_t left = static_cast<std::size_t>(end - chunk);
    if (left < 64) ends &= (std::uint64_t{1} << left) - 1;  // the padding holds no words
    for (; ends != 0; ends &= ends - 1) {
      const char* stop = chunk + static_cast<unsigned>(bits::lowest_set_bit(ends));
      note(stop, lookup::find_masked(word, static_cast<std::size_t>(stop - word)));
    }
    if (batched > batch_size - 64) {
      out = write_batch(out, batched);
      batched = 0;
    }
  }
  out = write_batch(out, batched);
  return word;
}

// Keeps the unfinished word [word, end) for the next block.
void translation_filter::carry(const char* word, const char* end, char*& out) {
  auto size = static_cast<std::size_t>(end - word);
  if (size > carry_limit) {
    constexpr std::size_t kept = 3;
    std::memcpy(out, word, size - kept);
    out += size - kept;
    word = end - kept;
    size = kept;
    carried_spilled_ = true;
  }
  std::memcpy(carried_.data(), word, size);
  carried_size_ = size;
}

std::string_view translation_filter::push(std::span<const char> text) {
  std::size_t needed = guard + carried_size_ + text.size() + padding;
  if (work_.size() < needed) work_.resize(needed);
  char* const begin = work_.data() + guard;
  std::memcpy(begin, carried_.data(), carried_size_);
  char* const end = begin + carried_size_ + copy_without_nuls(text, begin + carried_size_);
  std::memset(end, 0, padding);

  char* const first = reserve_output(text.size());
  char* out = first;
  const char* unfinished = translate(begin, end, out);
  if (unfinished != begin) carried_spilled_ = false;  // the carried word has ended
  carry(unfinished, end, out);
  return {first, static_cast<std::size_t>(out - first)};
}

std::string_view translation_filter::finish() {
  char* const first = reserve_output(0);
  char* out = first;
  std::string_view word(carried_.data(), carried_size_);
  int match = carried_spilled_ ? lookup::none : lookup::find(word);
  if (match != lookup::none) word = translations[static_cast<std::size_t>(match)];
  std::memcpy(out, word.data(), word.size());
  out += word.size();
  if (ends_in_ing(word)) out[-1] = '\'';
  carried_size_ = 0;
  carried_spilled_ = false;
  return {first, static_cast<std::size_t>(out - first)};
}

}  // namespace translator
