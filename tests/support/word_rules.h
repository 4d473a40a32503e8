// wordsift's word rules applied the plain way, one byte at a time: what the
// scanner must agree with, whatever its blocks and masks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "arguments.h"

namespace testing_support {

// The quiet report: each qualifying word on a line of its own.
inline std::string words_by_the_rules(const scanner::scan_settings& s, std::string_view input) {
  std::string out, word;
  std::size_t size = 0;
  auto wordlen = static_cast<std::uint16_t>(s.wordlen);
  auto word_end = [&] {
    if (size >= wordlen && size <= 254 && (!s.exact || size == wordlen)) out += word + "\n";
    word.clear();
    size = 0;
  };
  for (char c : input) {
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (letter || (c == ' ' && !s.nospaces && size > 0)) {
      if (size < 255) word += c;
      ++size;
    } else {
      word_end();
    }
  }
  word_end();
  return out;
}

}  // namespace testing_support
