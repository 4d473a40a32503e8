// rustik's rules applied the plain way, word by word: what the filter and the
// keyword dump must agree with, whatever the program's path, blocks and
// tables. Only the keyword table's data is shared with the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "keyword_lookup.h"
#include "keyword_table.h"

namespace testing_support {

// a to z raised to A to Z; every other byte unchanged.
inline char upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upcase_copy(std::string_view text) {
  std::string copy(text);
  for (char& c : copy) c = upcase(c);
  return copy;
}

inline bool same_letters_any_case(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (upcase(word[i]) != upcase(keyword[i])) return false;
  return true;
}

// The first index whose keyword equals the word, both upper-cased, found by
// walking the table from index 0.
inline std::optional<std::size_t> keyword_by_the_rules(std::string_view word) {
  for (std::size_t i = 0; i < translator::keyword_count; ++i)
    if (same_letters_any_case(word, translator::keyword_entries[i].keyword)) return i;
  return std::nullopt;
}

// The program's own lookup (the filter's, hashed), in the same terms.
inline std::optional<std::size_t> find_keyword(std::string_view word) {
  int i = translator::lookup::find(word);
  if (i == translator::lookup::none) return std::nullopt;
  return static_cast<std::size_t>(i);
}

// The eight bytes that end a word.
inline bool is_delimiter_by_the_rules(char c) { return std::string_view(";!./?, \n", 8).find(c) != std::string_view::npos; }

// The translation, line feeds as LF.
inline std::string translated_by_the_rules(std::string_view input) {
  std::string out, word;
  auto end_word = [&] {
    if (auto i = keyword_by_the_rules(word)) word = translator::keyword_entries[*i].translation;
    if (word.size() >= 3 && word.ends_with("ing")) word.back() = '\'';
    out += word;
    word.clear();
  };
  for (char c : input) {
    if (is_delimiter_by_the_rules(c)) {
      end_word();
      out += c;
    } else if (c != '\0') {
      word += c;
    }
  }
  end_word();
  return out;
}

// The keyword dump of a program at that path, line feeds as LF: the keywords
// upper-cased beside their translations.
inline std::string keyword_dump_by_the_rules(std::string_view program_path, std::string_view source_path,
                                             std::string_view compiled) {
  std::string dump = "Word Dump for " + std::string(program_path) + " (" + std::string(source_path) + ") v2.800\n" +
                     "Compiled " + std::string(compiled) + "\n\nKeyword-Match-List:\n\n" +
                     "Original <---> Translated to:\n^^^^^^^^^^^^^^^^^^^^^^^^^^^^^\n";
  for (const translator::keyword_entry& e : translator::keyword_entries)
    dump += upcase_copy(e.keyword) + " <---> " + std::string(e.translation) + "\n";
  return dump + "\n\n\n";
}

}  // namespace testing_support
