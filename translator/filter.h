// The rustik filter as a push core: blocks of text in, translated bytes out.
// Words are the runs between the eight delimiters; a keyword is replaced by
// its translation, then a final lower-case "ing" becomes "in'". Output does
// not depend on where the input is split into blocks.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace translator {

// ; ! . ? / , space and line feed.
bool is_delimiter(char c);

// The "ing" rule's test: at least 3 bytes, the last three exactly "ing".
bool ends_in_ing(std::string_view word);

class translation_filter {
 public:
  // Translates a block of text (already in text mode) and appends the result
  // to out. A word that reaches the end of the block waits for the next one.
  void push(std::span<const char> text, std::string& out);

  // End of input: appends the last word, if one is waiting.
  void finish(std::string& out);

 private:
  const char* collect(const char* p, const char* end, std::string& out);
  void hold(char c, std::string& out);
  void emit_pending(std::string& out);

  // The word that straddles blocks or holds a NUL. Longer words than it can
  // take match no keyword; all but their last three bytes (which the "ing"
  // rule still needs) are written out early.
  std::array<char, 32> pending_{};
  std::size_t pending_size_ = 0;
  bool pending_spilled_ = false;
};

}  // namespace translator
