// The rustik filter as a push core: blocks of text in, translated bytes out.
// Words are the runs between the eight delimiters; a keyword is replaced by
// its translation, then a final lower-case "ing" becomes "in'". NULs are
// dropped. Output does not depend on where the input is split into blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace translator {

// ; ! . ? / , space and line feed.
bool is_delimiter(char c);

// The "ing" rule's test: at least 3 bytes, the last three exactly "ing".
bool ends_in_ing(std::string_view word);

class translation_filter {
 public:
  // Translates a block of text (already in text mode). Returns the bytes
  // produced, valid until the next call. The word at the end of the block
  // waits for the next block (or finish) to learn where it ends.
  std::string_view push(std::span<const char> text);

  // End of input: the last word, if one is waiting.
  std::string_view finish();

 private:
  // One word as it will be written: `size` bytes from `bytes`, then "'"
  // when `apostrophe` is 1 (the final g of "ing" is left out of `size`),
  // then the delimiter that ended the word.
  struct word_output {
    const char* bytes;  // 32 bytes readable: the text has padding, translations their slots
    std::uint32_t size;
    std::uint8_t apostrophe;
    char delimiter;
  };

  static constexpr std::size_t guard = 16;        // zeros before the text
  static constexpr std::size_t padding = 64;      // zeros behind it
  static constexpr std::size_t carry_limit = 32;  // longer words match no keyword
  static constexpr std::size_t batch_size = 192;  // flushed when a chunk of 64 might not fit

  char* reserve_output(std::size_t input_size);
  const char* translate(const char* begin, const char* end, char*& out);
  char* write_batch(char* out, std::size_t count) const;
  static char* write_long_word(char* out, const char* word, const char* stop);
  void carry(const char* word, const char* end, char*& out);

  std::vector<char> work_;      // guard, carried word, text without NULs, padding
  std::vector<char> produced_;  // the bytes of one call, with slack behind
  std::array<word_output, batch_size> batch_{};

  // The unfinished word at the end of the last block. A word that grew past
  // carry_limit can no longer match; all but its last three bytes (which the
  // "ing" rule still needs) have been written, and it is marked spilled.
  std::array<char, carry_limit> carried_{};
  std::size_t carried_size_ = 0;
  bool carried_spilled_ = false;
};

}  // namespace translator
