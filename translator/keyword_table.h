// The vocabulary of rustik: 120 keywords and their rural-dialect
// translations, in index order, as the build writes them from
// keyword_table.txt. Order decides: a lookup returns the first matching
// index, so the second "and" (99) is listed but never found.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace translator {

inline constexpr std::size_t keyword_count = 120;

struct keyword_entry {
  std::string_view keyword;      // as stored: lower case
  std::string_view translation;  // written exactly as it stands
  std::string_view shown;        // the keyword as the dump shows it: in upper case
};

inline constexpr std::array<keyword_entry, keyword_count> keyword_entries = {{
#include "keyword_rows.inc"
}};

// The columns on their own, so that a program which prints them holds
// only them.
inline constexpr std::array<std::string_view, keyword_count> translations = [] {
  std::array<std::string_view, keyword_count> texts{};
  for (std::size_t i = 0; i < keyword_count; ++i) texts[i] = keyword_entries[i].translation;
  return texts;
}();

inline constexpr std::array<std::string_view, keyword_count> shown_keywords = [] {
  std::array<std::string_view, keyword_count> texts{};
  for (std::size_t i = 0; i < keyword_count; ++i) texts[i] = keyword_entries[i].shown;
  return texts;
}();

// Keyword i as the dump shows it.
constexpr std::string_view keyword(std::size_t i) { return shown_keywords[i]; }

// Every entry is there (a missing row would leave one empty), and each shown
// form is its keyword with a to z raised, every other byte as it stands.
static_assert([] {
  for (const keyword_entry& e : keyword_entries) {
    if (e.keyword.empty() || e.translation.empty() || e.shown.size() != e.keyword.size()) return false;
    for (std::size_t i = 0; i < e.keyword.size(); ++i) {
      char c = e.keyword[i];
      if (e.shown[i] != (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c)) return false;
    }
  }
  return true;
}(), "keyword_rows.inc does not hold the 120 entries of keyword_table.txt");

}  // namespace translator
