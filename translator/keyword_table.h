// The vocabulary of rustik: 120 keywords and their rural-dialect
// translations, in index order. Order decides: a lookup returns the first
// matching index, so the second "and" (99) is listed but never found.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace translator {

inline constexpr std::size_t keyword_count = 120;
inline constexpr std::size_t keyword_field_size = 30;  // 29 characters and a terminator

using keyword_field = std::array<char, keyword_field_size>;

// Lower case as built; upper case once normalise_keywords() has run.
extern std::array<keyword_field, keyword_count> keywords;
extern const std::array<std::string_view, keyword_count> translations;

// keywords[i] as text.
std::string_view keyword(std::size_t i);

// The text with a to z raised to A to Z; every other byte unchanged.
std::string upcase_copy(std::string_view text);

// Raises every keyword to upper case in place, once at start-up, so that
// lookups are case-insensitive.
void normalise_keywords();

// The first index whose keyword equals the word, case of a to z aside.
std::optional<std::size_t> find_keyword(std::string_view word);

// The same lookup for a word that has at least 16 readable bytes from its
// first byte on (the word itself and whatever follows it in its buffer).
std::optional<std::size_t> find_keyword_padded(const char* word, std::size_t size);

}  // namespace translator
