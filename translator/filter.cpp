// The block is copied to the output in long verbatim runs; only a word that
// is a keyword or ends in "ing" interrupts a run. Words are looked up straight
// from the input block, so the common word costs one scan and one lookup.
#include "filter.h"

#include <cstring>

#include "keyword_table.h"

namespace translator {
namespace {

enum byte_class : unsigned char { word_byte, delimiter_byte, nul_byte };

constexpr std::array<unsigned char, 256> byte_classes = [] {
  std::array<unsigned char, 256> classes{};
  for (unsigned char c : std::string_view(";!.?/, \n")) classes[c] = delimiter_byte;
  classes[0] = nul_byte;
  return classes;
}();

inline unsigned char class_of(char c) { return byte_classes[static_cast<unsigned char>(c)]; }

// The first byte from p on that is no word character (a delimiter or NUL).
inline const char* word_end(const char* p, const char* end) {
  while (p != end && class_of(*p) == word_byte) ++p;
  return p;
}

void append_with_ing_rule(std::string_view word, std::string& out) {
  out.append(word);
  if (ends_in_ing(word)) out.back() = '\'';
}

}  // namespace

bool is_delimiter(char c) { return class_of(c) == delimiter_byte; }

bool ends_in_ing(std::string_view word) { return word.size() >= 3 && word.substr(word.size() - 3) == "ing"; }

void translation_filter::push(std::span<const char> text, std::string& out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (pending_size_ > 0) p = collect(p, end, out);

  const char* copied = p;  // [copied, p) still to be written as it stands
  while (p != end) {
    const char* q = word_end(p, end);
    if (q == end || *q == '\0') {
      // The word goes on in the next block or has a NUL to drop: gather it.
      out.append(copied, p);
      p = collect(p, end, out);
      copied = p;
      continue;
    }
    if (q != p) {
      std::size_t size = q - p;
      auto match = end - p >= 16 ? find_keyword_padded(p, size) : find_keyword({p, size});
      if (match) {
        out.append(copied, p);
        append_with_ing_rule(translations[*match], out);
        copied = q;
      } else if (ends_in_ing({p, size})) {
        out.append(copied, q - 1);
        out.push_back('\'');
        copied = q;
      }
    }
    p = q + 1;  // the delimiter goes out with the next verbatim run
  }
  out.append(copied, end);
}

void translation_filter::finish(std::string& out) {
  if (pending_size_ > 0) emit_pending(out);
}

// Moves word characters into the pending word, dropping NULs, up to the
// delimiter that ends the word (returned, not consumed) or the block's end.
const char* translation_filter::collect(const char* p, const char* end, std::string& out) {
  for (; p != end; ++p) {
    char c = *p;
    if (c == '\0') continue;
    if (is_delimiter(c)) {
      emit_pending(out);
      return p;
    }
    hold(c, out);
  }
  return end;
}

void translation_filter::hold(char c, std::string& out) {
  if (pending_size_ == pending_.size()) {
    constexpr std::size_t kept = 3;
    out.append(pending_.data(), pending_size_ - kept);
    std::memmove(pending_.data(), pending_.data() + pending_size_ - kept, kept);
    pending_size_ = kept;
    pending_spilled_ = true;
  }
  pending_[pending_size_++] = c;
}

void translation_filter::emit_pending(std::string& out) {
  std::string_view word(pending_.data(), pending_size_);
  if (!pending_spilled_) {
    if (auto match = find_keyword(word)) word = translations[*match];
  }
  append_with_ing_rule(word, out);
  pending_size_ = 0;
  pending_spilled_ = false;
}

}  // namespace translator
