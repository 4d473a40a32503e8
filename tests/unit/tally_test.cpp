// abctally's core: the tally, the passes, the ranking and the chart text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>

#include "blocks.h"
#include "program_texts.h"
#include "run.h"
#include "tally.h"
#include "text.h"
#include "tier_tests.h"

namespace {

using namespace std::string_literals;
using tally::count_table;
using tally::letter_table;
using testing_support::visible;

count_table count(tiers::tier tier, std::string_view text, const std::vector<std::size_t>& cuts = {}) {
  tally::letter_tally counted(tier);
  testing_support::for_each_block(text, cuts, [&](std::string_view block) { counted.add(block); });
  return counted.counts();
}

// The letters counted the plain way, one byte at a time.
count_table count_by_the_rules(std::string_view text) {
  count_table counts{};
  for (char c : text) {
    if (c >= 'a' && c <= 'z') ++counts[static_cast<std::size_t>(c - 'a')];
    if (c >= 'A' && c <= 'Z') ++counts[static_cast<std::size_t>(c - 'A')];
  }
  return counts;
}

count_table with(std::initializer_list<std::pair<char, std::uint64_t>> letters) {
  count_table counts{};
  for (auto [letter, n] : letters) counts[static_cast<std::size_t>(letter - 'A')] = n;
  return counts;
}

// Text mode written the plain way: the bytes before the first Ctrl-Z,
// without their carriage returns; then the letters counted, and the
// characters.
struct text_tally {
  count_table counts;
  std::uint64_t characters;
  bool operator==(const text_tally&) const = default;
};

void PrintTo(const text_tally& t, std::ostream* out) {
  *out << t.characters << " characters; counts";
  for (std::uint64_t n : t.counts) *out << ' ' << n;
}

text_tally by_the_rules_in_text_mode(std::string_view raw) {
  const std::string text = testing_support::read_in_text_mode(raw);
  return {count_by_the_rules(text), text.size()};
}

// Every tier the tally is built with, each on the same tests; a tier this
// processor lacks is reported as skipped, by name.
class letter_tally_tier : public testing_support::per_tier<tally::built_tiers> {
 protected:
  void SetUp() override {
    per_tier::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(tally::letter_tally(GetParam()).tier(), GetParam());
  }
  count_table count(std::string_view text, const std::vector<std::size_t>& cuts = {}) {
    return ::count(GetParam(), text, cuts);
  }
  text_tally count_text(std::string_view raw, const std::vector<std::size_t>& cuts = {});
};

INSTANTIATE_TEST_SUITE_P(tiers, letter_tally_tier, testing::ValuesIn(testing_support::tiers_of(tally::built_tiers())),
                         testing_support::tier_test_name);

TEST(letter_tally_tiers, which_run_here) {
  std::printf("%s\n", testing_support::tiers_here("tally", tally::built_tiers()).c_str());
  testing_support::expect_sound_choice(tally::built_tiers(), tally::letter_tally().tier());
}

TEST_P(letter_tally_tier, counts_letters_case_folded) {
  struct tally_case {
    const char* name;
    std::string text;
    count_table counts;
  };
  const tally_case cases[] = {
      {"empty", "", {}},
      {"one_a", "a", with({{'A', 1}})},
      {"both_cases", "aAbBzZ", with({{'A', 2}, {'B', 2}, {'Z', 2}})},
      {"no_letters", "0123456789 .,;:!?@[`{\t\n\r\x1A", {}},
      {"high_bytes_are_no_letters", "\xC1\xE1\xC4\xE4\x81\xFF", {}},
      {"nul_does_not_stop_counting", "ab\0cd\0\0ef"s, with({{'A', 1}, {'B', 1}, {'C', 1}, {'D', 1}, {'E', 1}, {'F', 1}})},
  };
  for (const tally_case& c : cases) EXPECT_EQ(count(c.text), c.counts) << c.name;
}

// Each of the 256 byte values, at each place of a vector: only the 52
// letters count, each for its own letter.
TEST_P(letter_tally_tier, every_byte_value_at_every_place) {
  for (int value = 0; value < 256; ++value) {
    std::string text(192, '.');
    for (std::size_t at = 0; at < 64; ++at) text[at + at % 3 * 64] = static_cast<char>(value);
    ASSERT_EQ(count(text), count_by_the_rules(text)) << "byte " << value;
  }
}

TEST_P(letter_tally_tier, counts_do_not_depend_on_how_the_text_is_split) {
  std::mt19937 random(5);
  std::string text(20000, ' ');
  for (char& c : text) c = static_cast<char>(random());
  count_table expected{};
  for (unsigned char c : text)
    if (std::isalpha(c) && c < 0x80) ++expected[static_cast<std::size_t>(std::toupper(c) - 'A')];
  std::vector<std::size_t> cuts;
  for (std::size_t at = 1; at < text.size(); at += 1 + random() % 3000) cuts.push_back(at);
  EXPECT_EQ(count(text), expected);
  EXPECT_EQ(count(text, cuts), expected);
  tally::letter_tally counted(GetParam());
  counted.add(text);
  EXPECT_EQ(counted.characters(), text.size());
  for (std::size_t cut = 0; cut <= 300; ++cut) ASSERT_EQ(count(std::string_view(text).substr(0, 300), {cut}), count_by_the_rules(text.substr(0, 300))) << cut;
}

// Up to size bytes from the alphabet, or of any value when any_byte.
std::string random_text(std::mt19937& random, std::size_t size, std::string_view alphabet, bool any_byte) {
  std::string text(random() % size, ' ');
  for (char& c : text) c = any_byte ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
  return text;
}

// Cuts of a text of that size: the first before 500, then up to gap apart.
std::vector<std::size_t> random_cuts(std::mt19937& random, std::size_t size, std::size_t gap) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = random() % 500; at < size; at += 1 + random() % gap) cuts.push_back(at);
  return cuts;
}

TEST_P(letter_tally_tier, random_texts_agree_with_the_rules) {
  std::mt19937 random(17);
  const std::string alphabet = "etaoinshrdluETAOIN \n.,'zqxjZQXJ@[`{\x80\xE1\xC1\0"s;
  for (int round = 0; round < 200; ++round) {
    const std::string text = random_text(random, 9000, alphabet, round % 4 == 0);
    const std::vector<std::size_t> cuts = random_cuts(random, text.size(), 2000);
    ASSERT_EQ(count(text, cuts), count_by_the_rules(text)) << "round " << round;
  }
}

// One letter over and over, in one block and in many: the vector tiers'
// counters fill to their limits and are carried on (byte counters, and
// AVX-512's 16-bit ones).
TEST_P(letter_tally_tier, counters_carry_past_their_limits) {
  for (char letter : {'a', 'Z', 'm', 'X'}) {
    std::string text(3 << 20, letter);
    text[12345] = 'b';
    ASSERT_EQ(count(text), count_by_the_rules(text)) << letter;
    ASSERT_EQ(count(text, {1, 8161, 507905, 1 << 20}), count_by_the_rules(text)) << letter;
  }
}

// raw as stored, cut into blocks at cuts, each block given to add_text,
// those behind the end of the text too (they must change nothing); each
// must say whether the text has ended, as it has from the block that holds
// the first Ctrl-Z on.
text_tally letter_tally_tier::count_text(std::string_view raw, const std::vector<std::size_t>& cuts) {
  tally::letter_tally counted(GetParam());
  const std::size_t end = raw.find('\x1A');
  testing_support::for_each_block(raw, cuts, [&](std::string_view block) {
    const std::size_t from = static_cast<std::size_t>(block.data() - raw.data()), to = from + block.size();
    EXPECT_EQ(counted.add_text(block), end < to) << "the block from " << from << " to " << to;
  });
  return {counted.counts(), counted.characters()};
}

TEST_P(letter_tally_tier, text_mode_drops_carriage_returns_and_ends_at_ctrl_z) {
  struct text_case {
    const char* name;
    std::string raw;
    text_tally tallied;
  };
  const text_case cases[] = {
      {"empty", "", {{}, 0}},
      {"crlf_line_ends", "ab\r\ncd\r\n", {with({{'A', 1}, {'B', 1}, {'C', 1}, {'D', 1}}), 6}},
      {"only_carriage_returns", std::string(300, '\r'), {{}, 0}},
      // More returns in each byte lane than a byte counter holds.
      {"carriage_returns_past_a_byte_counter", std::string(70000, '\r') + "a", {with({{'A', 1}}), 1}},
      {"ctrl_z_first", "\x1A" "abc", {{}, 0}},
      {"ctrl_z_ends_at_the_first", "ab\x1A" "cd\x1A" "ef", {with({{'A', 1}, {'B', 1}}), 2}},
      {"ctrl_z_last", "abc\x1A", {with({{'A', 1}, {'B', 1}, {'C', 1}}), 3}},
      {"returns_behind_the_ctrl_z_are_not_counted", "a\r\x1A\r\r\rb", {with({{'A', 1}}), 1}},
      {"nul_does_not_stop_counting", "a\0\r\0b"s, {with({{'A', 1}, {'B', 1}}), 4}},
      {"ctrl_z_far_in", std::string(5000, 'q') + "\x1A" + std::string(5000, 'z'), {with({{'Q', 5000}}), 5000}},
  };
  for (const text_case& c : cases) {
    EXPECT_EQ(count_text(c.raw), c.tallied) << c.name;
    EXPECT_EQ(by_the_rules_in_text_mode(c.raw), c.tallied) << c.name << ": the rules";
  }
}

// Letters of every kind, with a carriage return, then a Ctrl-Z (and a
// return elsewhere), at every place of the vector kernels' first four
// chunks and beyond, and about the ends of the first two runs of chunks
// after which AVX2 sums its byte counters of returns: in one block, cut
// where it stands, just behind it, and around it and the other return.
TEST_P(letter_tally_tier, carriage_return_and_ctrl_z_at_every_place) {
  constexpr std::size_t chunk = tally::vector_chunk_bytes;
  constexpr std::size_t run = tally::chunks_per_return_sum(32) * chunk;  // AVX2's (NEON's is 3 chunks)
  std::vector<std::size_t> places;
  for (std::size_t at = 0; at < 4 * chunk + 100; ++at) places.push_back(at);
  for (std::size_t at = run - 150; at < run + 150; ++at) places.push_back(at);
  for (std::size_t at = 2 * run - 150; at < 2 * run + 150; ++at) places.push_back(at);
  std::mt19937 random(23);
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ .\n";
  std::string text(2 * run + 200, ' ');
  for (char& c : text) c = letters[random() % letters.size()];
  for (std::size_t at : places) {
    std::string raw = text;
    raw[at] = '\r';
    text_tally expected = by_the_rules_in_text_mode(raw);
    ASSERT_EQ(count_text(raw), expected) << "a return at " << at;
    ASSERT_EQ(count_text(raw, {at}), expected) << "a return at " << at;
    ASSERT_EQ(count_text(raw, {at + 1}), expected) << "a return at " << at;
    const std::size_t elsewhere = random() % (at + 100);
    raw[at] = '\x1A';
    raw[elsewhere] = '\r';
    expected = by_the_rules_in_text_mode(raw);
    ASSERT_EQ(count_text(raw), expected) << "ctrl-z at " << at << ", a return at " << elsewhere;
    ASSERT_EQ(count_text(raw, {at}), expected) << "ctrl-z at " << at << ", a return at " << elsewhere;
    ASSERT_EQ(count_text(raw, {at + 1}), expected) << "ctrl-z at " << at << ", a return at " << elsewhere;
    ASSERT_EQ(count_text(raw, {std::min(at, elsewhere), std::max(at, elsewhere) + 1}), expected)
        << "ctrl-z at " << at << ", a return at " << elsewhere;
  }
}

// Every tier counts the block that holds the Ctrl-Z whole and then takes
// back what it holds from there: letters, returns and further Ctrl-Zs
// behind it, up to the block's end. The Ctrl-Z at and about the start and
// the end of the text and past a vector chunk, each with the text cut at
// every offset about it: the Ctrl-Z first or last in its block, or alone.
TEST_P(letter_tally_tier, what_follows_ctrl_z_is_taken_back_to_the_block_end) {
  constexpr std::size_t size = 3 * tally::vector_chunk_bytes;
  std::string text;
  while (text.size() < size) text += "Ab\r\nzZ\x1A\r";
  text.resize(size);
  for (char& c : text)
    if (c == '\x1A') c = 'q';  // the Ctrl-Zs behind the first are set below
  std::vector<std::size_t> places;
  for (std::size_t at = 0; at < 40; ++at) places.push_back(at);
  for (std::size_t at = tally::vector_chunk_bytes - 20; at < tally::vector_chunk_bytes + 20; ++at) places.push_back(at);
  for (std::size_t at = size - 40; at < size; ++at) places.push_back(at);
  for (std::size_t at : places) {
    std::string raw = text;
    raw[at] = '\x1A';
    for (std::size_t later = at + 7; later < size; later += 500) raw[later] = '\x1A';
    const text_tally expected = by_the_rules_in_text_mode(raw);
    ASSERT_EQ(count_text(raw), expected) << "ctrl-z at " << at;
    for (std::size_t cut = at > 32 ? at - 32 : 1; cut < std::min(at + 33, size); ++cut) {
      ASSERT_EQ(count_text(raw, {cut}), expected) << "ctrl-z at " << at << ", cut at " << cut;
      ASSERT_EQ(count_text(raw, {cut, cut + 1}), expected) << "ctrl-z at " << at << ", cut at " << cut << " and after";
    }
  }
}

TEST_P(letter_tally_tier, text_mode_on_random_bytes_agrees_with_the_rules) {
  std::mt19937 random(31);
  const std::string alphabet = "etaoinETAOIN \r\r\r\n.zqZQ@[`{\x80\xE1\0"s;
  for (int round = 0; round < 300; ++round) {
    // Random bytes hold a Ctrl-Z now and then; the letters get one, placed
    // anywhere, every third round.
    std::string raw = random_text(random, 40000, alphabet, round % 4 == 0);
    if (round % 3 == 0 && !raw.empty()) raw[random() % raw.size()] = '\x1A';
    const std::vector<std::size_t> cuts = random_cuts(random, raw.size(), 9000);
    ASSERT_EQ(count_text(raw), by_the_rules_in_text_mode(raw)) << "round " << round;
    ASSERT_EQ(count_text(raw, cuts), by_the_rules_in_text_mode(raw)) << "round " << round;
  }
}

// Past the vector tiers' limits (AVX-512's byte counters are summed after
// 31 chunks of 16 vectors), with returns throughout and a Ctrl-Z far in.
TEST_P(letter_tally_tier, counters_carry_past_their_limits_in_text_mode) {
  std::string raw;
  for (int i = 0; i < 250000; ++i) raw += "ee\r\nX";
  raw[777777] = '\x1A';
  ASSERT_EQ(count_text(raw), by_the_rules_in_text_mode(raw));
  ASSERT_EQ(count_text(raw, {1, 8161, 507905, 1 << 20}), by_the_rules_in_text_mode(raw));
}

TEST(passes, one_more_than_the_full_chunks) {
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {{0, 1},    {1, 1},    {999, 1},
                                                           {1000, 2}, {1001, 2}, {2000, 3}};
  for (auto [characters, passes] : cases) EXPECT_EQ(tally::passes_for(characters), passes) << characters;
}

TEST(spin_char, turns_from_the_bar) {
  std::string turns;
  for (std::uint64_t pass = 1; pass <= 9; ++pass) turns += tally::spin_char(pass);
  EXPECT_EQ(turns, "|/-\\|/-\\|");
}

std::string order(const letter_table& letters) { return std::string(letters.begin(), letters.end()); }

TEST(rank_letters, all_equal_stay_alphabetical) {
  letter_table letters = tally::alphabet();
  count_table counts{};
  tally::rank_letters(letters, counts);
  EXPECT_EQ(order(letters), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST(rank_letters, ties_keep_alphabetical_order) {
  letter_table letters = tally::alphabet();
  count_table counts = with({{'B', 5}, {'D', 5}});
  tally::rank_letters(letters, counts);
  EXPECT_EQ(order(letters), "BDACEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(counts[0], 5u);
  EXPECT_EQ(counts[1], 5u);
  EXPECT_EQ(counts[2], 0u);
}

TEST(rank_letters, agrees_with_a_stable_sort_by_descending_count) {
  std::mt19937_64 random(9);
  for (int round = 0; round < 200; ++round) {
    letter_table letters = tally::alphabet();
    count_table counts{};
    // Few distinct values make ties; some beyond 32 bits.
    for (auto& n : counts) n = round % 2 ? random() % 4 : random() % (std::uint64_t{1} << 40);
    std::vector<std::pair<char, std::uint64_t>> expected;
    for (std::size_t i = 0; i < 26; ++i) expected.emplace_back(letters[i], counts[i]);
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.second > b.second; });
    tally::rank_letters(letters, counts);
    for (std::size_t i = 0; i < 26; ++i) {
      ASSERT_EQ(letters[i], expected[i].first) << "round " << round << " rank " << i;
      ASSERT_EQ(counts[i], expected[i].second) << "round " << round << " rank " << i;
    }
  }
}

TEST(chart_row, pads_counts_to_seven_and_keeps_longer_ones_whole) {
  EXPECT_EQ(tally::chart_row('E', 0, 'N', 0), "E = 0      " + std::string(22, ' ') + "N = 0      \n");
  EXPECT_EQ(tally::chart_row('E', 1234567, 'N', 42), "E = 1234567" + std::string(22, ' ') + "N = 42     \n");
  EXPECT_EQ(tally::chart_row('E', 12345678, 'N', 9999999), "E = 12345678" + std::string(22, ' ') + "N = 9999999\n");
  // Past 2^31 and 2^32: unsigned, in full.
  EXPECT_EQ(tally::chart_row('A', 2147483648u, 'B', 5368709120u),
            "A = 2147483648" + std::string(22, ' ') + "B = 5368709120\n");
  EXPECT_EQ(tally::chart_row('A', 0, 'B', 0).size(), 45u);  // 44 columns and the line end
}

TEST(chart, heading_rows_and_closing_line) {
  const std::string ranked = "BDACEFGHIJKLMNOPQRSTUVWXYZ";
  letter_table letters;
  std::copy(ranked.begin(), ranked.end(), letters.begin());
  count_table counts{5, 5};
  std::string expected = "Letter Frequency Chart for notes.txt:\n";
  // Each row as a screen shows it, and the blanks of the right count's field.
  for (const std::string& row : testing_support::b_and_d_rows()) expected += row + std::string(6, ' ') + "\n";
  expected += "\r\nProcessing complete.\n";
  EXPECT_EQ(visible(tally::chart("notes.txt", letters, counts)), visible(expected));
}

TEST(usage_screen, title_and_eight_lines_of_55) {
  std::string long_path = "/";
  long_path.append(300, 'p').append("/abctally");
  EXPECT_EQ(tally::usage_screen(long_path), testing_support::abctally_usage_screen(long_path));
}

}  // namespace
