// The rustik filter as a push core: blocks of text in, translated bytes out.
// Words are the runs between the eight delimiters; a keyword is replaced by
// its translation, then a final lower-case "ing" becomes "in'". NULs are
// dropped. Output does not depend on where the input is split into blocks,
// nor on the tier (instruction set) that computes it.
//
// The core writes line ends in the form it is told: as LF, or already as
// CR LF, the text-mode form, so that a program writes its output as it is
// rather than passing it through a second expansion.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "byte_buffer.h"
#include "tiers.h"

namespace translator {

enum class line_ends : std::uint8_t {
  lf,    // each line feed as LF
  crlf,  // each line feed as CR LF (a CR in the text stays as it is)
};

namespace core {
struct buffers;
struct progress;
}  // namespace core
using translation_kernel = core::progress (*)(const char* text, std::size_t size, std::size_t slice,
                                              bool first_may_match, bool crlf, const core::buffers& buffers,
                                              char*& out);

// One tier's inner loop, and its delimiter mask of 64 bytes (bit i for
// text[i]; 64 bytes readable), which the tests check byte by byte.
struct filter_kernel {
  translation_kernel translate;
  std::uint64_t (*delimiter_mask)(const char* text);
};

// The tiers the filter is built with, widest first: on x86-64 AVX-512 (with
// BITALG), AVX2 and SSE2; scalar runs anywhere (on AArch64 too: no NEON
// tier, see kernels.cpp). Every tier gives the same bytes.
tiers::offers built_tiers();
// The wanted tier's kernel if this processor runs it, else the widest it runs.
const tiers::kernel<filter_kernel>& choose_kernel(std::optional<tiers::tier> wanted);

class translation_filter {
 public:
  // The wanted tier if this processor runs it, else the widest it runs.
  explicit translation_filter(line_ends ends, std::optional<tiers::tier> wanted = std::nullopt);

  // Translates a block of text (already in text mode). Returns the bytes
  // produced, valid until the next call. The word at the end of the block
  // waits for the next block (or finish) to learn where it ends. Memory in
  // use grows with the largest block, up to a bound.
  std::string_view push(std::span<const char> text);

  // End of input: the last word, if one is waiting.
  std::string_view finish();

  // Takes now all the memory that blocks of up to block_size bytes need, so
  // that a program short of memory fails before it has written anything
  // rather than in the middle of its output.
  void reserve(std::size_t block_size);
  // Where, in text that follows any other, the filter no longer depends
  // on it: just behind the first delimiter, which ends any word open
  // before it; none when the text holds no delimiter.
  static std::optional<std::size_t> fresh_from(std::span<const char> text);
  // Takes on the word left open by a filter (same line ends) started on
  // the text that follows what was translated here, behind a delimiter.
  void join(const translation_filter& later);
  // Back to no word waiting, its buffers kept.
  void restart();

  tiers::tier tier() const { return tier_; }

 private:
  static constexpr std::size_t carry_limit = 32;          // longer words match no keyword
  static constexpr std::size_t piece_limit = 32 * 1024;   // a larger block is translated in pieces

  char* translate_piece(std::span<const char> piece, char* out);
  void reserve_slice(std::size_t slice);

  tiers::tier tier_;
  translation_kernel kernel_;
  bool crlf_;

  std::vector<char> work_;      // carried word, text without NULs, padding
  // The bytes of one call, with room behind for the most a block can
  // become (core::growth times its size, for the keyword with the longest
  // translation over and over): room left as allocated, not cleared, so
  // that what is never written takes no memory.
  platform::byte_buffer produced_;
  std::vector<std::uint32_t> ends_, hits_;
  std::vector<char> staging_;
  std::size_t slice_ = 0;

  // The unfinished word at the end of the last block. A word that grew past
  // carry_limit can no longer match; all but its last three bytes (which the
  // "ing" rule still needs) have been written, and it is marked spilled.
  std::array<char, carry_limit> carried_{};
  std::size_t carried_size_ = 0;
  bool carried_spilled_ = false;
};

}  // namespace translator
