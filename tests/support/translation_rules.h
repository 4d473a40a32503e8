// rustik's translation rules applied the plain way, word by word: what the
// filter must agree with, whatever its path, blocks and tables. Only the
// keyword table's data is shared with the program.
#pragma once

#include <string>
#include <string_view>

#include "keyword_table.h"

namespace testing_support {

inline bool same_letters_any_case(std::string_view word, std::string_view keyword) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  if (word.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (upper(word[i]) != upper(keyword[i])) return false;
  return true;
}

// The translation, line feeds as LF.
inline std::string translated_by_the_rules(std::string_view input) {
  const std::string_view delimiters(";!./?, \n", 8);
  std::string out, word;
  auto end_word = [&] {
    for (const translator::keyword_entry& e : translator::keyword_entries) {  // the first match counts
      if (same_letters_any_case(word, e.keyword)) {
        word = e.translation;
        break;
      }
    }
    if (word.size() >= 3 && word.ends_with("ing")) word.back() = '\'';
    out += word;
    word.clear();
  };
  for (char c : input) {
    if (delimiters.find(c) != std::string_view::npos) {
      end_word();
      out += c;
    } else if (c != '\0') {
      word += c;
    }
  }
  end_word();
  return out;
}

}  // namespace testing_support
