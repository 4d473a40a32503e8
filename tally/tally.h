// abctally's work: counting the letters A to Z (case folded) in a text,
// ranking them, and the chart and progress indicator that show them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text_mode.h"
#include "tiers.h"

namespace tally {

inline constexpr std::size_t letter_count = 26;
// The indicator takes one step, a pass, per this many characters of the
// text (after text mode has dropped carriage returns).
inline constexpr std::uint64_t characters_per_pass = 1000;

using letter_table = std::array<char, letter_count>;
using count_table = std::array<std::uint64_t, letter_count>;

using text_mode::carriage_return;
using text_mode::end_of_text;

// The counts as the kernels keep them: two tables of 32-bit counts per
// byte value, so that neighbouring bytes seldom wait on the same counter
// (and more would crowd the first-level cache), folded into the totals before they
// can overflow; the vector kernels add to the totals directly.
struct byte_counts {
  std::array<std::array<std::uint32_t, 256>, 2> by_byte{};
  std::uint64_t unfolded = 0;
  count_table totals{};
};

// The vector kernels' chunks of 1,024 bytes, counted whole: the positional
// count's (AVX2: 32 vectors of 32 bytes, NEON: 64 of 16), whose byte
// counters of carriage returns hold (no counter past 255) this many
// chunks before they are summed; AVX-512's (16 vectors of 64).
inline constexpr std::size_t vector_chunk_bytes = 1024;
constexpr std::size_t chunks_per_return_sum(std::size_t vector_width) {
  return 255 / (vector_chunk_bytes / vector_width);
}

// What a tier's count_text met in a block of a file as stored: the length
// of its text (up to the first Ctrl-Z, or all of it), whether a Ctrl-Z
// ended it, and how many carriage returns that text holds.
struct counted_text {
  std::size_t length;
  std::uint64_t returns;
  bool ended;
};

// One tier's count of a block into counts: count takes every byte as a
// character; count_text takes the bytes of its text, the carriage returns
// with them, for add_text.
struct count_kernel {
  void (*count)(const unsigned char* text, std::size_t size, byte_counts& counts);
  counted_text (*count_text)(const unsigned char* raw, std::size_t size, byte_counts& counts);
};

// The tiers the tally is built with, widest first: on x86-64 AVX-512 (with
// VBMI and GFNI) and AVX2, on AArch64 NEON; then the scalar count, the one
// tier that runs anywhere. No SSE2 tier: without a byte shuffle it would
// count by a compare per letter, no faster than the scalar tables.
tiers::offers built_tiers();
// The wanted tier's kernel if this processor runs it, else the widest it runs.
const tiers::kernel<count_kernel>& choose_kernel(std::optional<tiers::tier> wanted);

// What the scalar count met besides the letters: carriage returns and
// Ctrl-Zs.
struct marks_met {
  std::uint64_t returns;
  std::uint64_t ends;
};

// The scalar count, with which every kernel takes back what follows a
// Ctrl-Z in its chunk.
marks_met count_by_bytes(const unsigned char* p, std::size_t size, byte_counts& counts);

// The letters in the tables of byte values, upper and lower case together,
// added to totals.
void add_letters(const byte_counts& counts, count_table& totals);

// Counts the letters of a text pushed in blocks, whatever their size.
class letter_tally {
 public:
  // The wanted tier if this processor runs it, else the widest it runs.
  explicit letter_tally(std::optional<tiers::tier> wanted = std::nullopt);

  // Text as text mode delivers it: every byte is a character.
  void add(std::span<const char> text);
  // The bytes of a file as stored, taken as text mode would deliver them,
  // without the copy: carriage returns are no characters, and the first
  // Ctrl-Z ends the text, so that nothing from it on is counted, in this
  // block or any later one. True once the text has ended: the rest of the
  // file need not be read.
  bool add_text(std::span<const char> raw);

  // Takes on the count of the text that follows what was counted here,
  // made by another tally of the same text from there on: its counts, its
  // characters, and its end of the text, if it met one.
  void join(const letter_tally& later);
  // Back to no text counted.
  void restart();

  // counts[i] for the letter 'A' + i.
  count_table counts() const;
  std::uint64_t characters() const { return characters_; }
  tiers::tier tier() const { return tier_; }

 private:
  tiers::tier tier_;
  count_kernel kernel_;
  byte_counts counts_;
  std::uint64_t characters_ = 0;
  bool ended_ = false;
};

// How many passes a text of n characters takes: n / 1000 + 1, the last one
// short (empty when n is a multiple of 1000).
constexpr std::uint64_t passes_for(std::uint64_t characters) { return characters / characters_per_pass + 1; }

// The indicator's character after the given pass (1 for the first): it turns
// "|", "/", "-", "\" and round again.
constexpr char spin_char(std::uint64_t pass) { return "|/-\\"[(pass + 3) % 4]; }

// A to Z.
constexpr letter_table alphabet() {
  letter_table letters{};
  for (std::size_t i = 0; i < letter_count; ++i) letters[i] = static_cast<char>('A' + i);
  return letters;
}

// Orders letters and counts by descending count, moving each letter with its
// count: an exchange sort that starts again from the top after every
// exchange, so that equal counts keep their alphabetical order.
void rank_letters(letter_table& letters, count_table& counts);

// "%c = %-7lu                      %c = %-7lu\n": two ranked letters.
std::string chart_row(char left_letter, std::uint64_t left_count, char right_letter, std::uint64_t right_count);

// The heading, the 13 rows (ranks 1 to 13 on the left, 14 to 26 on the
// right) and the closing line.
std::string chart(std::string_view file_name, const letter_table& letters, const count_table& counts);

// The usage screen: the title with the program's path, then eight lines of
// 55 characters.
std::string usage_screen(std::string_view program_path);

}  // namespace tally
