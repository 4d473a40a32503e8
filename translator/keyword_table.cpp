/*
 * Holds a writable copy of the keywords, which normalise_keywords changes in place. find_keyword
 * searches the compile-time table of keyword_lookup.h instead, so its answers do not depend on
 * that copy.
 */
#include "keyword_table.h"

#include "keyword_lookup.h"

namespace translator {
namespace {

constexpr std::array<keyword_field, keyword_count> keyword_fields() {
  std::array<keyword_field, keyword_count> fields{};
  for (std::size_t i = 0; i < keyword_count; ++i)
    for (std::size_t j = 0; j < keyword_entries[i].keyword.size(); ++j) fields[i][j] = keyword_entries[i].keyword[j];
  return fields;
}

}  // namespace

std::array<keyword_field, keyword_count> keywords = keyword_fields();

std::string_view keyword(std::size_t i) { return std::string_view(keywords[i].data()); }

std::string upcase_copy(std::string_view text) {
  std::string copy(text);
  for (char& c : copy) c = lookup::upcase(c);
  return copy;
}

void normalise_keywords() {
  for (keyword_field& field : keywords)
    for (char& c : field) c = lookup::upcase(c);
}

std::optional<std::size_t> find_keyword(std::string_view word) {
  // A word outside 2 to 11 bytes or holding a zero byte gives none; a repeated keyword gives its
  // first index.
  int i = lookup::find(word);
  if (i == lookup::none) return std::nullopt;
  return static_cast<std::size_t>(i);
}

}  // namespace translator
