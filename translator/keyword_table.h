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

struct keyword_entry {
  std::string_view keyword;      // as stored: lower case
  std::string_view translation;  // written exactly as it stands
};

inline constexpr std::array<keyword_entry, keyword_count> keyword_entries = {{
    {"it", "hit"},
    {"isn't", "ain't"},
    {"won't", "willn't"},
    {"doesn't", "don't"},
    {"the", "th'"},
    {"to", "tuh"},
    {"going", "gwine"},
    {"toy", "gee-haw whimmy-diddle"},
    {"that", "that there"},
    {"those", "them"},
    {"hole", "pock"},
    {"mouth", "yap"},
    {"mother", "maw"},
    {"father", "paw"},
    {"sister", "sissy"},
    {"brother", "bubby"},
    {"grandma", "granny"},
    {"grandpa", "grandpappy"},
    {"people", "folks"},
    {"women", "wimmen"},
    {"monster", "booger"},
    {"confused", "bejiggered"},
    {"wow", "dadgummit"},
    {"cops", "po-lice"},
    {"huh", "What in tarnation?!"},
    {"dead", "deader 'n a doornail"},
    {"thanks", "'preciation"},
    {"beer", "corn squeezins"},
    {"business", "job o' work"},
    {"happy", "tickled to death"},
    {"fought", "fit"},
    {"nice", "downright friendly"},
    {"electricity", "juice"},
    {"know", "ken"},
    {"think", "figger"},
    {"thing", "contraption"},
    {"group", "bunch"},
    {"stranger", "foriegner"},
    {"friend", "buddy"},
    {"computer", "fancy addin' machine"},
    {"yes", "yup"},
    {"no", "naw"},
    {"diagonally", "slanty-wise"},
    {"piece", "pone"},
    {"wife", "old woman"},
    {"husband", "old man"},
    {"child", "young 'un"},
    {"dog", "pooch"},
    {"sir", "dude"},
    {"madam", "gal"},
    {"urban", "citified"},
    {"crazy", "tetched in the head"},
    {"food", "grub"},
    {"talk", "speak"},
    {"rumor", "gossip"},
    {"told", "tol'"},
    {"you", "ye"},
    {"hello", "howdy"},
    {"weapon", "type o' shotgun"},
    {"television", "that movin' pitcher contraption"},
    {"and", "an'"},
    {"zero", "nought"},
    {"do", "dew"},
    {"your", "yer"},
    {"nothing", "nary a thang"},
    {"anything", "nothing"},
    {"everything", "all o' Creation"},
    {"dream", "musing"},
    {"teach", "learn"},
    {"wierd", "mighty odd"},
    {"will", "'ll"},
    {"while", "whilst"},
    {"yours", "yourn"},
    {"mine", "my'un"},
    {"his", "his'n"},
    {"her", "her'n"},
    {"if", "if'n"},
    {"remember", "recall"},
    {"can't", "cain't"},
    {"forget", "disremember"},
    {"this", "this here"},
    {"arrogant", "stuck-up"},
    {"here", "these parts"},
    {"around", "round about"},
    {"favorite", "favoritest"},
    {"guys", "dudes"},
    {"gals", "wimmen"},
    {"glasses", "spectacles"},
    {"every", "ev'r"},
    {"absolute", "knock-down, drag-out"},
    {"medium", "middling"},
    {"almost", "jest about"},
    {"just", "jest"},
    {"goes", "high-tails it"},
    {"was", "wuz"},
    {"milk", "moo juice"},
    {"its", "hits"},
    {"it's", "hit's"},
    {"walking", "moseying"},
    {"and", "an'"},
    {"often", "oftentimes"},
    {"somewhere", "somewheres"},
    {"important", "powerful heavy"},
    {"information", "stuff"},
    {"very", "powerful"},
    {"really", "danged"},
    {"hit", "knock the fire out of"},
    {"eccentric", "quare"},
    {"quickly", "directly"},
    {"because", "seein' as how"},
    {"remain", "sit"},
    {"against", "agin'"},
    {"drink", "drank"},
    {"always", "ev'r time"},
    {"him", "'im"},
    {"though", "seein' as how"},
    {"eat", "munch on"},
    {":)", "(I'm jest a-kiddin')"},
    {"pretty", "purdy"},
    {"replied", "hollered back"},
}};

using keyword_field = std::array<char, keyword_field_size>;

// Lower case as built; upper case once normalise_keywords() has run.
extern std::array<keyword_field, keyword_count> keywords;

inline constexpr std::array<std::string_view, keyword_count> translations = [] {
  std::array<std::string_view, keyword_count> texts{};
  for (std::size_t i = 0; i < keyword_count; ++i) texts[i] = keyword_entries[i].translation;
  return texts;
}();

// keywords[i] as text.
std::string_view keyword(std::size_t i);

// The text with a to z raised to A to Z; every other byte unchanged.
std::string upcase_copy(std::string_view text);

// Raises every keyword to upper case in place, once at start-up, so that
// lookups are case-insensitive.
void normalise_keywords();

// The first index whose keyword equals the word, case of a to z aside.
std::optional<std::size_t> find_keyword(std::string_view word);

}  // namespace translator
