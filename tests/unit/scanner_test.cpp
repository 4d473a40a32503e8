// wordsift's command line, help screen and scanner core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "arguments.h"
#include "blocks.h"
#include "program_texts.h"
#include "run.h"
#include "scanner.h"
#include "tier_tests.h"
#include "word_rules.h"

namespace {

using namespace std::string_literals;
using scanner::scan_settings;
using testing_support::visible;

// Takes the arguments as a user would type them and puts the program's name in front, where
// parse_arguments expects it. An empty result means that the help screen is wanted.
std::optional<scan_settings> parse(std::vector<const char*> args) {
  args.insert(args.begin(), "wordsift");
  return scanner::parse_arguments(args);
}

TEST(parse_arguments, table) {
  struct argument_case {
    std::vector<const char*> args;
    bool help;
    // A row that leaves out the last fields expects the defaults: length 5 and all three switches
    // off.
    std::int16_t wordlen = 5;
    bool quiet = false, exact = false, nospaces = false;
  };
  // Numbers wrap to 16 signed bits: 65541 - 65536 is 5, and 40000 - 65536 is -25536. A length of 0
  // becomes 5, and so does an argument that is neither a switch nor a number, even after a good
  // length: "7" then "/x" gives 5, "/x" then "7" gives 7. Of several numbers the last one counts.
  const argument_case cases[] = {
      {{}, true},
      {{"file"}, false},
      {{"/?"}, false},  // the first argument is always the file
      {{"/q"}, false},
      {{"file", "/?"}, true},
      {{"file", "7", "/q", "/?"}, true},
      {{"file", "/q", "/e", "/s", "/?"}, true},
      {{"file", "1", "2", "3", "4", "/?"}, false, 4},  // a sixth argument is ignored
      {{"file", "/q", "/e", "/s", "9", "/x"}, false, 9, true, true, true},
      {{"file", "/Q", "/E", "/S"}, false, 5, true, true, true},
      {{"file", "/q", "/q"}, false, 5, true},
      {{"file", "12abc"}, false, 12},
      {{"file", "abc"}, false, 5},
      {{"file", "-3"}, false, -3},
      {{"file", "300"}, false, 300},
      {{"file", "65541"}, false, 5},
      {{"file", "40000"}, false, -25536},
      {{"file", "0"}, false, 5},
      {{"file", "  +8"}, false, 8},
      {{"file", "\t-7x"}, false, -7},
      {{"file", "7", "/x"}, false, 5},
      {{"file", "/x", "7"}, false, 7},
      {{"file", "/qq"}, false, 5},
      {{"file", "/Quiet"}, false, 5},
      {{"file", "7", "/qq"}, false, 5},
      {{"file", "3", "/q", "12"}, false, 12, true},
      {{"file", ""}, false, 5},
      {{"file", "/"}, false, 5},
      {{"file", "99999999999999999999"}, false, -1},  // 99999999999999999999 mod 65536 is 65535
      {{"file", "-65535"}, false, 1},
  };
  for (const argument_case& c : cases) {
    // The brackets let an empty argument or one with leading blanks be seen in a failure message.
    std::string shown;
    for (const char* a : c.args) shown += std::string("[") + a + "]";
    auto settings = parse(c.args);
    ASSERT_EQ(!settings.has_value(), c.help) << shown;
    // Help rows have no settings to compare. The row without arguments leaves here too, before
    // args[0] is read below.
    if (!settings) continue;
    EXPECT_EQ(settings->filename, c.args[0]) << shown;
    EXPECT_EQ(settings->wordlen, c.wordlen) << shown;
    EXPECT_EQ(settings->quiet, c.quiet) << shown;
    EXPECT_EQ(settings->exact, c.exact) << shown;
    EXPECT_EQ(settings->nospaces, c.nospaces) << shown;
  }
}

TEST(help_screen, byte_for_byte) {
  EXPECT_EQ(visible(scanner::help_screen()), visible(testing_support::wordsift_help_screen()));
}

// --- the scanner core ------------------------------------------------------

scan_settings settings(std::int16_t wordlen, bool exact = false, bool nospaces = false, bool quiet = true) {
  // Quiet is the default here, unlike on the command line, so that the expected text of a case is
  // the words alone, without the heading. The designated names have to stay in the order in which
  // scan_settings declares them.
  return {.filename = "f", .wordlen = wordlen, .quiet = quiet, .exact = exact, .nospaces = nospaces};
}

// Runs a new scanner over the input, so nothing carries over between calls. The cuts are offsets
// into the input where one block ends and the next begins.
std::string scan_by(tiers::tier tier, const scan_settings& s, std::string_view input,
                    const std::vector<std::size_t>& cuts = {}) {
  return testing_support::pushed_in_blocks(scanner::word_scanner(s, tier), input, cuts);
}

struct scan_case {
  const char* name;
  scan_settings settings;
  std::string input;
  std::string words;  // the report, quiet
};

// The longest word that can be reported; one more letter or space and the run is dropped. It has
// to stand above scan_cases, which is initialised from it in order of definition.
const std::string letters254(254, 'k');

// A space inside or behind a word counts towards its length: "abcd ." gives the five characters
// "abcd ", and "abcd efg" is one word of eight, or with nospaces two words too short for 5. With
// exact and length 4, "ab c" is kept and "ab cd" is dropped whole, not cut down. The s suffix on
// the binary case keeps the bytes behind its first zero.
const scan_case scan_cases[] = {
    {"spaces_join_words", settings(5), "the big cat.", "the big cat\n"},
    {"trailing_space_kept", settings(5), "abcd .", "abcd \n"},
    {"trailing_spaces_at_end_of_file", settings(3), "abc  ", "abc  \n"},
    {"leading_space_not_part", settings(3), "  abc.", "abc\n"},
    {"spaces_alone_are_no_word", settings(1), "     \n   ", ""},
    {"nospaces", settings(3, false, true), "the big cat.", "the\nbig\ncat\n"},
    {"exact_discards_longer", settings(3, true), "bigger.cat.", "cat\n"},
    {"exact_with_spaces", settings(4, true), "ab c.ab cd.", "ab c\n"},
    {"digits_end_words", settings(3), "ABC123def", "ABC\ndef\n"},
    {"case_kept", settings(2), "aBcD", "aBcD\n"},
    {"word_at_end_of_file", settings(5), "..hello", "hello\n"},
    {"too_short", settings(5), "abcd efg", "abcd efg\n"},
    {"too_short_nospaces", settings(5, false, true), "abcd efg", ""},
    {"binary_bytes_end_words", settings(3), "abc\0def\x1A" "ghi\rjkl\nmno\tpqr\x80stu\xFFvwx"s,
     "abc\ndef\nghi\njkl\nmno\npqr\nstu\nvwx\n"},
    {"letters_are_only_a_to_z", settings(1), "@[`{", ""},
    {"exactly_254", settings(254), letters254 + ".", letters254 + "\n"},
    {"254_for_a_smaller_length", settings(5), letters254, letters254 + "\n"},
    {"255_never", settings(5), letters254 + "k.", ""},
    {"255_with_space_never", settings(5), letters254 + " .", ""},
    {"long_run_then_next_word", settings(3), std::string(1000, 'z') + ".yes", "yes\n"},
    {"length_above_254_finds_nothing", settings(255), letters254 + "kk", ""},
    {"negative_length_finds_nothing", settings(-3), "hello world", ""},
    {"length_one", settings(1), "a.b c", "a\nb c\n"},
    {"empty", settings(5), "", ""},
};

// Every tier the scanner is built with, each on the same tests; a tier this
// processor lacks is reported as skipped, by name.
class word_scanner_tier : public testing_support::per_tier<scanner::built_tiers> {
 protected:
  void SetUp() override {
    per_tier::SetUp();
    // A skip in the base class returns from its SetUp alone, so it has to be asked for here before
    // a scanner of a missing tier is built.
    if (IsSkipped()) return;
    scanner::word_scanner probe(settings(5), GetParam());
    // If the scanner quietly fell back to another tier, the tests would pass without having run
    // the one they are named for.
    ASSERT_EQ(probe.tier(), GetParam());
  }
  std::string scan(const scan_settings& s, std::string_view input, const std::vector<std::size_t>& cuts = {}) {
    return scan_by(GetParam(), s, input, cuts);
  }
};

INSTANTIATE_TEST_SUITE_P(tiers, word_scanner_tier, testing::ValuesIn(testing_support::tiers_of(scanner::built_tiers())),
                         testing_support::tier_test_name);

TEST(word_scanner_tiers, which_run_here) {
  std::printf("%s\n", testing_support::tiers_here("scanner", scanner::built_tiers()).c_str());
  // A scanner built without naming a tier picks one itself; that choice is what is checked here.
  testing_support::expect_sound_choice(scanner::built_tiers(), scanner::word_scanner(settings(5)).tier());
}

TEST_P(word_scanner_tier, cases) {
  for (const scan_case& c : scan_cases) EXPECT_EQ(visible(scan(c.settings, c.input)), visible(c.words)) << c.name;
}

TEST_P(word_scanner_tier, output_does_not_depend_on_block_boundaries) {
  for (const scan_case& c : scan_cases) {
    // Cuts at 0 and at the very end are included, so that an empty first and an empty last block
    // are met as well.
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut)
      ASSERT_EQ(visible(scan(c.settings, c.input, {cut})), visible(c.words)) << c.name << " cut at " << cut;
    std::vector<std::size_t> every;
    // Starting at 1 and stopping before the end gives blocks of exactly one byte, none of them
    // empty.
    for (std::size_t i = 1; i < c.input.size(); ++i) every.push_back(i);
    ASSERT_EQ(visible(scan(c.settings, c.input, every)), visible(c.words)) << c.name << " byte by byte";
  }
}

TEST_P(word_scanner_tier, random_input_split_at_random_points_agrees_with_the_rules) {
  std::mt19937 random(11);
  // The first twelve characters are six letters and six spaces, which the loop below relies on
  // when it draws with % 12. The literal is split before "09" because those digits would otherwise
  // be read as part of the hex escape.
  const std::string alphabet = "abcXYZ      .,\n\0\x1A\xC1\xFF" "09"s;
  for (int round = 0; round < 300; ++round) {
    std::string input(1 + random() % 3000, ' ');
    int runny = 1 + round % 5;  // longer and longer runs
    // The whole alphabet, with its word-ending bytes, is used once in 2 * runny draws: one in two
    // when runny is 1, one in ten when it is 5.
    for (char& c : input) c = random() % (2 * runny) ? alphabet[random() % 12] : alphabet[random() % alphabet.size()];
    // Every seventh round gets a run of 240 to 269 letters, on both sides of the limit of 254.
    if (round % 7 == 0) input.insert(random() % input.size(), std::string(240 + random() % 30, 'q'));
    scan_settings s = settings(static_cast<std::int16_t>(1 + random() % 12), random() % 3 == 0, random() % 3 == 0);
    std::vector<std::size_t> cuts;
    for (std::size_t at = random() % 100; at < input.size(); at += 1 + random() % 300) cuts.push_back(at);
    // The expected words come from the whole input, without the cuts, so a word lost or split at a
    // block boundary shows as a difference.
    ASSERT_EQ(visible(scan(s, input, cuts)), visible(testing_support::words_by_the_rules(s, input))) << "round " << round;
  }
}

// Binary-like input: few word bytes, in runs about as long as the word
// length, so that most chunks have no run long enough and are passed over.
TEST_P(word_scanner_tier, sparse_runs_agree_with_the_rules) {
  std::mt19937 random(23);
  // The filler holds no space and no letter, but it does hold the four neighbours of the letter
  // ranges, @ [ ` and {, which a range check off by one would take for letters.
  const std::string filler = "\0\x01\t\r\x7F\x80\xFF\n.9@[`{"s;
  for (int round = 0; round < 400; ++round) {
    std::string input(64 + random() % 4000, ' ');
    for (char& c : input) c = filler[random() % filler.size()];
    auto wordlen = static_cast<std::int16_t>(1 + random() % 70);
    for (int run = 0, runs = 1 + static_cast<int>(random() % 20); run < runs; ++run) {
      // Runs are up to two bytes shorter or longer than the word length, and at least 1: for
      // length 1 a draw of 0 would give -1. Runs may overlap, so longer ones occur too.
      std::size_t size = std::max(1, wordlen + static_cast<int>(random() % 5) - 2);
      std::size_t at = random() % input.size();
      // The first byte is a letter because a leading space is no part of a word and would shorten
      // the run. The rest may be spaces, which count.
      for (std::size_t i = 0; i < size && at + i < input.size(); ++i) input[at + i] = "aZ "[i == 0 ? 0 : random() % 3];
    }
    scan_settings s = settings(wordlen, random() % 4 == 0, random() % 3 == 0);
    std::vector<std::size_t> cuts;
    for (std::size_t at = random() % 200; at < input.size(); at += 1 + random() % 700) cuts.push_back(at);
    ASSERT_EQ(visible(scan(s, input, cuts)), visible(testing_support::words_by_the_rules(s, input))) << "round " << round;
  }
}

// A word of each length at each offset from a chunk's start, among bytes
// that are no word bytes: found whatever its place, and whatever the word
// length asked (one less, the same, one more).
TEST_P(word_scanner_tier, a_word_at_every_offset_of_a_chunk) {
  // The sizes sit on and beside 32, 64 and 128 bytes, and at 254 and 255, the last length reported
  // and the first one dropped.
  for (std::size_t size : {1, 2, 5, 31, 32, 33, 63, 64, 65, 127, 128, 200, 254, 255}) {
    for (std::size_t offset = 0; offset < 130; ++offset) {
      std::string input = std::string(offset, '\0') + std::string(size, 'w') + std::string(70, '\0');
      // A space in the middle must not split the word. With one or two letters it would stand
      // first or last, so those keep their letters.
      input[offset + size / 2] = size > 2 ? ' ' : 'w';
      for (std::size_t wordlen : {size - 1, size, size + 1}) {
        // Size 1 less one is 0, a length that the command line turns into 5.
        if (wordlen == 0) continue;
        for (bool exact : {false, true}) {
          scan_settings s = settings(static_cast<std::int16_t>(wordlen), exact);
          std::string expected = testing_support::words_by_the_rules(s, input);
          ASSERT_EQ(visible(scan(s, input)), visible(expected)) << size << " at " << offset << " for " << wordlen;
          // This cut falls right behind the word, so the scanner must hold it until the next block
          // shows that it has ended.
          ASSERT_EQ(visible(scan(s, input, {offset + size})), visible(expected)) << size << " at " << offset;
          // The file ends with the word; the bytes behind it in memory are
          // letters, which must not be taken for the block's.
          std::string behind = input.substr(0, offset + size) + std::string(64, 'x');
          std::string_view at_end = std::string_view(behind).substr(0, offset + size);
          ASSERT_EQ(visible(scan(s, at_end)), visible(testing_support::words_by_the_rules(s, at_end)))
              << size << " at " << offset << ", at the end of the file";
        }
      }
    }
  }
}

// A block is read no further than its end: behind it in memory stand
// letters, and the next block, from elsewhere, starts with a space.
TEST_P(word_scanner_tier, bytes_behind_a_block_are_not_read) {
  for (std::size_t size = 1; size <= 130; ++size) {
    std::string first = std::string(size, '.') + std::string(64, 'x');
    const std::string second = "  abcde.";
    // With length 1, even a single letter read from behind the block would show: "x" and then "
    // abcde" would come out as one word. Read rightly, the two spaces follow a full stop, lead no
    // word and are dropped.
    scanner::word_scanner scanner(settings(1), GetParam());
    std::string out(scanner.push(std::string_view(first).substr(0, size)));
    out += scanner.push(second);
    out += scanner.finish();
    ASSERT_EQ(visible(out), visible("abcde\n")) << "a first block of " << size;
  }
}

// With CR LF line ends, the heading and every line end are CR LF, and a
// block that is all one-letter words (three bytes out for two in) fits.
TEST_P(word_scanner_tier, crlf_line_ends) {
  std::string input;
  // Every seventh piece is a line end, beginning with the first, so the cut at 1 below parts a CR
  // from its LF.
  for (int i = 0; i < 30000; ++i) input += i % 7 ? "a." : "\r\n";
  for (const std::vector<std::size_t>& cuts : {std::vector<std::size_t>{}, {1, 2, 3, 100, 5000}}) {
    std::string out = testing_support::pushed_in_blocks(
        scanner::word_scanner(settings(1, false, false, false), GetParam(), scanner::line_ends::crlf), input, cuts);
    // The expected text is the same scan with plain line feeds, converted afterwards. Quiet is off
    // in both, so the heading is compared too.
    ASSERT_EQ(out, testing_support::crlf(scan(settings(1, false, false, false), input)));
  }
  scanner::word_scanner scanner(settings(3, false, false, false), GetParam(), scanner::line_ends::crlf);
  EXPECT_EQ(visible(std::string(scanner.push("one two.three")) + std::string(scanner.finish())),
            visible("\r\nWords found:\r\none two\r\nthree\r\n"));
}

// The heading waits for a word that is long enough, not for the first letters: "xx" is too short
// and brings none, and a scan without words prints nothing. Byte-sized blocks must not repeat it.
TEST_P(word_scanner_tier, heading_before_the_first_word_only) {
  EXPECT_EQ(scan(settings(3, false, false, false), "one two.three"), "\nWords found:\none two\nthree\n");
  EXPECT_EQ(scan(settings(3, false, false, false), "a.b"), "");
  EXPECT_EQ(scan(settings(3, false, false, false), "xx.yyy", {1, 2, 3, 4, 5}), "\nWords found:\nyyy\n");
}

TEST(word_scanner, counts_and_summary) {
  struct count_case {
    std::size_t bytes;
    // The figure brings its own leading space when it is a number, so the line reads "found,  0
    // characters" with two spaces, but "found, more than 65535" with one.
    std::string summary_figure;
  };
  for (const count_case& c : {count_case{0, " 0"}, {1, " 1"}, {65535, " 65535"}, {65536, "more than 65535"},
                              {200000, "more than 65535"}}) {
    scanner::word_scanner scanner(settings(5));
    std::string block(c.bytes, '.');
    scanner.push(block);
    scanner.finish();
    // The count itself stays exact, 200000 for the last row; the limit of 65535 belongs to the
    // summary's wording.
    EXPECT_EQ(scanner.bytes_read(), c.bytes);
    EXPECT_EQ(scanner::summary_lines(scanner), "\nClosing file\n0 words found, " + c.summary_figure +
                                                   " characters parsed.\n");
  }
}

TEST(word_scanner, words_found_counts_past_16_bits) {
  scanner::word_scanner scanner(settings(1));
  std::string block;
  // 70000 words are more than 16 bits hold: a counter that wrapped would say 4464.
  for (int i = 0; i < 70000; ++i) block += "a.";
  std::size_t lines = 0;
  // The scanner is quiet, so there is no heading and line feeds equal words. Each word is ended by
  // its full stop, so all of them come out of push without a call to finish.
  for (char c : scanner.push(block)) lines += c == '\n';
  EXPECT_EQ(lines, 70000u);
  EXPECT_EQ(scanner.words_found(), 70000u);
  EXPECT_EQ(scanner::summary_lines(scanner), "\nClosing file\n70000 words found, more than 65535 characters parsed.\n");
}

TEST(opening_lines, show_the_settings) {
  EXPECT_EQ(scanner::opening_lines(settings(5)),
            "Opening file f...\nExamining file for words of at least 5 chars.\nBeginning search...\n");
  // A negative length is printed as it was given, though a scan with it finds nothing; exact
  // changes "at least" to "exactly".
  EXPECT_EQ(scanner::opening_lines(settings(-3, true)),
            "Opening file f...\nExamining file for words of exactly -3 chars.\nBeginning search...\n");
}

}  // namespace
