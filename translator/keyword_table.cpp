// The table, and a lookup that costs a few instructions per word: the word,
// at most 11 bytes long to match anything, is packed into two 64-bit words
// and raised to upper case in one step; a multiplicative hash chosen at
// compile time so that no two keywords collide picks the only candidate,
// which one comparison accepts or rejects. The hash index keeps the first
// index of a duplicated keyword, so it answers exactly what a scan of the
// table from index 0 answers.
#include "keyword_table.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace translator {
namespace {

struct entry {
  std::string_view keyword;
  std::string_view translation;
};

constexpr std::array<entry, keyword_count> stored = {{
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

constexpr char upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// --- packed keys ---------------------------------------------------------

constexpr std::size_t shortest_keyword = 2;
constexpr std::size_t longest_keyword = 11;

struct packed_key {
  std::uint64_t low = 0, high = 0;  // bytes 0-7 and 8-15, little-endian, zero-padded
  constexpr bool operator==(const packed_key&) const = default;
};

constexpr packed_key pack_upper_slow(std::string_view word) {
  packed_key key;
  for (std::size_t i = 0; i < word.size(); ++i) {
    std::uint64_t byte = static_cast<unsigned char>(upcase(word[i]));
    (i < 8 ? key.low : key.high) |= byte << (8 * (i % 8));
  }
  return key;
}

inline std::uint64_t load_le64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// a to z lose their 0x20 bit, eight bytes at a time; bytes of 0x80 and
// above are left as they are.
inline std::uint64_t upcase8(std::uint64_t x) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  std::uint64_t low7 = x & (0x7F * ones);
  std::uint64_t from_a = low7 + (0x80 - 'a') * ones;  // bit 7 set where byte >= 'a'
  std::uint64_t past_z = low7 + (0x80 - 'z' - 1) * ones;  // bit 7 set where byte > 'z'
  std::uint64_t lower = from_a & ~past_z & ~x & (0x80 * ones);
  return x ^ (lower >> 2);
}

// Needs 16 readable bytes at word; size is 2 to 11.
inline packed_key pack_upper_padded(const char* word, std::size_t size) {
  std::uint64_t low = load_le64(word);
  std::uint64_t high = load_le64(word + 8);
  if (size < 8) low &= ~std::uint64_t{0} >> (64 - 8 * size);
  high = size > 8 ? high & ~std::uint64_t{0} >> (64 - 8 * (size - 8)) : 0;
  return {upcase8(low), upcase8(high)};
}

// --- the perfect hash ------------------------------------------------------

constexpr int slot_bits = 11;
constexpr std::size_t slot_count = std::size_t{1} << slot_bits;
constexpr std::uint8_t no_keyword = 0xFF;

// Keywords of 9 to 11 bytes differ in their first 8, so the low word decides.
constexpr std::size_t slot_of(std::uint64_t low, std::uint64_t multiplier) {
  return static_cast<std::size_t>((low * multiplier) >> (64 - slot_bits));
}

struct hash_index {
  std::uint64_t multiplier = 0;
  std::array<std::uint8_t, slot_count> slots{};
  std::array<packed_key, keyword_count> keys{};
  std::array<std::uint8_t, keyword_count> sizes{};
};

constexpr hash_index build_index() {
  hash_index index;
  for (std::size_t i = 0; i < keyword_count; ++i) {
    index.keys[i] = pack_upper_slow(stored[i].keyword);
    index.sizes[i] = static_cast<std::uint8_t>(stored[i].keyword.size());
  }
  std::uint64_t multiplier = 0x9E3779B97F4A7C15;
  for (int attempt = 0; attempt < 100000; ++attempt, multiplier += 0x2545F4914F6CDD1E) {
    index.slots.fill(no_keyword);
    bool perfect = true;
    for (std::size_t i = 0; i < keyword_count && perfect; ++i) {
      std::uint8_t& slot = index.slots[slot_of(index.keys[i].low, multiplier | 1)];
      if (slot == no_keyword) {
        slot = static_cast<std::uint8_t>(i);
      } else if (!(index.keys[slot] == index.keys[i])) {
        perfect = false;  // two different keywords collide: try the next multiplier
      }                   // else a duplicate: the earlier index stays
    }
    if (perfect) {
      index.multiplier = multiplier | 1;
      return index;
    }
  }
  return index;  // multiplier 0: caught by the static_assert below
}

constexpr hash_index index = build_index();
static_assert(index.multiplier != 0, "no collision-free multiplier for the keyword table");

constexpr bool table_fits_lookup() {
  for (const entry& e : stored) {
    if (e.keyword.size() < shortest_keyword || e.keyword.size() > longest_keyword) return false;
    if (e.keyword.find('\0') != std::string_view::npos) return false;
  }
  return true;
}
static_assert(table_fits_lookup(), "keyword lengths outside what the packed lookup handles");

// The size is compared as well: a word with a zero byte in it must not
// pass for the keyword that its padding would otherwise equal.
inline std::optional<std::size_t> lookup(const packed_key& key, std::size_t size) {
  std::uint8_t i = index.slots[slot_of(key.low, index.multiplier)];
  if (i == no_keyword || index.sizes[i] != size || !(index.keys[i] == key)) return std::nullopt;
  return i;
}

constexpr std::array<keyword_field, keyword_count> keyword_fields() {
  std::array<keyword_field, keyword_count> fields{};
  for (std::size_t i = 0; i < keyword_count; ++i)
    for (std::size_t j = 0; j < stored[i].keyword.size(); ++j) fields[i][j] = stored[i].keyword[j];
  return fields;
}

constexpr std::array<std::string_view, keyword_count> translation_texts() {
  std::array<std::string_view, keyword_count> texts{};
  for (std::size_t i = 0; i < keyword_count; ++i) texts[i] = stored[i].translation;
  return texts;
}

}  // namespace

std::array<keyword_field, keyword_count> keywords = keyword_fields();
const std::array<std::string_view, keyword_count> translations = translation_texts();

std::string_view keyword(std::size_t i) { return std::string_view(keywords[i].data()); }

std::string upcase_copy(std::string_view text) {
  std::string copy(text);
  for (char& c : copy) c = upcase(c);
  return copy;
}

void normalise_keywords() {
  for (keyword_field& field : keywords)
    for (char& c : field) c = upcase(c);
}

std::optional<std::size_t> find_keyword(std::string_view word) {
  if (word.size() < shortest_keyword || word.size() > longest_keyword) return std::nullopt;
  char padded[16] = {};
  std::memcpy(padded, word.data(), word.size());
  return find_keyword_padded(padded, word.size());
}

std::optional<std::size_t> find_keyword_padded(const char* word, std::size_t size) {
  if (size < shortest_keyword || size > longest_keyword) return std::nullopt;
  return lookup(pack_upper_padded(word, size), size);
}

}  // namespace translator
