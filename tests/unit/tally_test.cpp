// abctally's core: the tally, the passes, the ranking and the chart text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>

#include "program_texts.h"
#include "run.h"
#include "tally.h"
#include "tier_tests.h"

namespace {

using namespace std::string_literals;
using tally::count_table;
using tally::letter_table;
using testing_support::visible;

count_table count(cpu::tier tier, std::string_view text, const std::vector<std::size_t>& cuts = {}) {
  tally::letter_tally counted(tier);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    counted.add(text.substr(from, cut - from));
    from = cut;
  }
  counted.add(text.substr(from));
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

// Every tier the tally is built with, each on the same tests; a tier this
// processor lacks is reported as skipped, by name.
class letter_tally_tier : public testing::TestWithParam<cpu::tier> {
 protected:
  void SetUp() override {
    if (std::string why = testing_support::tier_missing(GetParam(), tally::tier_available); !why.empty())
      GTEST_SKIP() << why;
    ASSERT_EQ(tally::letter_tally(GetParam()).tier(), GetParam());
  }
  count_table count(std::string_view text, const std::vector<std::size_t>& cuts = {}) {
    return ::count(GetParam(), text, cuts);
  }
};

INSTANTIATE_TEST_SUITE_P(tiers, letter_tally_tier, testing::ValuesIn(tally::built_tiers),
                         testing_support::tier_test_name);

TEST(letter_tally_tiers, which_run_here) {
  std::printf("%s\n", testing_support::tiers_here("tally", tally::tier_available).c_str());
  EXPECT_TRUE(tally::tier_available(tally::fastest_tier()));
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

TEST_P(letter_tally_tier, random_texts_agree_with_the_rules) {
  std::mt19937 random(17);
  const std::string alphabet = "etaoinshrdluETAOIN \n.,'zqxjZQXJ@[`{\x80\xE1\xC1\0"s;
  for (int round = 0; round < 200; ++round) {
    std::string text(random() % 9000, ' ');
    for (char& c : text) c = round % 4 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
    std::vector<std::size_t> cuts;
    for (std::size_t at = random() % 500; at < text.size(); at += 1 + random() % 2000) cuts.push_back(at);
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
  std::string screen = tally::usage_screen(long_path);
  std::vector<std::string> lines;
  for (std::size_t from = 0, lf; (lf = screen.find('\n', from)) != std::string::npos; from = lf + 1)
    lines.push_back(screen.substr(from, lf - from));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "ABCTALLY.EXE (" + long_path + ")");
  auto padded = [](std::string text) { return text + std::string(55 - text.size(), ' '); };
  EXPECT_EQ(lines[1], padded("Displays the letter frequency of any text file."));
  EXPECT_EQ(lines[2], std::string(55, ' '));
  EXPECT_EQ(lines[3], padded("Usage:"));
  EXPECT_EQ(lines[4], padded("   ABCTALLY[.EXE] filename"));
  EXPECT_EQ(lines[5], std::string(55, ' '));
  EXPECT_EQ(lines[6], std::string(55, ' '));
  for (int notice : {7, 8}) {
    EXPECT_EQ(lines[notice].size(), 55u);
    EXPECT_NE(lines[notice].find_first_not_of(' '), std::string::npos);
  }
}

}  // namespace
