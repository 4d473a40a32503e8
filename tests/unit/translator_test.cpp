// The keyword table, its lookup, the filter core on every tier it is built
// with, and the keyword dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "blocks.h"
#include "delimiters.h"
#include "filter.h"
#include "filter_core.h"
#include "keyword_dump.h"
#include "keyword_lookup.h"
#include "keyword_table.h"
#include "run.h"
#include "tier_tests.h"
#include "translation_rules.h"

namespace {

using namespace std::string_literals;
using testing_support::crlf;
using testing_support::find_keyword;
using testing_support::keyword_by_the_rules;
using testing_support::repeated;
using testing_support::translated_by_the_rules;
using testing_support::upcase_copy;
using testing_support::visible;
using translator::line_ends;

// The table the build writes from the data file, against the file read
// here by its own rules: a keyword, blanks or tabs, the translation from
// its first non-blank to its last; comments and empty lines skipped.
TEST(translator_table, holds_every_row_of_its_data_file_in_order) {
  std::FILE* file = std::fopen(KEYWORD_TABLE_TXT, "rb");
  if (file == nullptr) GTEST_SKIP() << "cannot read " << KEYWORD_TABLE_TXT << " here";
  std::string text;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
  std::fclose(file);
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t lf = text.find('\n', from);
    std::string line = text.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
    from = lf == std::string::npos ? text.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find_first_of(" \t");
    ASSERT_NE(blank, std::string::npos) << line;
    const std::size_t first = line.find_first_not_of(" \t", blank), last = line.find_last_not_of(" \t");
    ASSERT_NE(first, std::string::npos) << line;
    rows.emplace_back(line.substr(0, blank), line.substr(first, last + 1 - first));
  }
  ASSERT_EQ(rows.size(), translator::keyword_count);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(translator::keyword_entries[i].keyword, rows[i].first) << i;
    EXPECT_EQ(translator::translations[i], rows[i].second) << i;
    EXPECT_EQ(translator::keyword(i), upcase_copy(rows[i].first)) << i;
  }
}

TEST(upcase_copy, raises_only_a_to_z) {
  EXPECT_EQ(upcase_copy("azAZ09'-:)`{@[\x80\xE4\xFF"), "AZAZ09'-:)`{@[\x80\xE4\xFF");
  EXPECT_EQ(upcase_copy(""), "");
}

TEST(translator_table, lookup_cases) {
  struct lookup_case {
    std::string word;
    std::optional<std::size_t> index;
  };
  const lookup_case cases[] = {
      {"and", 60},        {"And", 60},       {"AND", 60},       {"it", 0},          {"IT", 0},
      {"hit", 106},       {"anything", 65},  {"nothing", 64},   {"wierd", 69},      {"weird", {}},
      {"it's", 97},       {"its", 96},       {"it:", {}},       {"it-", {}},        {":)", 117},
      {":-)", {}},        {"", {}},          {"i", {}},         {"ite", {}},        {"t", {}},
      {"electricity", 32}, {"ELECTRICITY", 32}, {"electricityx", {}}, {"electricit", {}},
      {"informatio", {}}, {"information", 103}, {"it\xE9", {}},  {"\xC9" "at", {}},  {"it\0"s, {}},
      {"\0it"s, {}},      {"it\t", {}},      {"reply", {}},     {"replied", 119},   {"thing", 35},
      {std::string(16, '\xFF'), {}}, {std::string(40, '\xFF'), {}},  // found by fuzzing: once matched the sentinel
  };
  for (const lookup_case& c : cases) {
    EXPECT_EQ(find_keyword(c.word), c.index) << visible(c.word);
    EXPECT_EQ(keyword_by_the_rules(c.word), c.index) << "the rules, " << visible(c.word);
  }
}

// Every keyword in many spellings, its neighbours, and random words (none
// with a NUL, as the filter's are): the hashed lookup answers what the scan
// from index 0 answers, and so does the branch-free form over a padded buffer.
TEST(translator_table, lookup_agrees_with_a_scan_of_the_table) {
  std::mt19937 random(12345);
  std::vector<std::string> words;
  for (std::size_t i = 0; i < translator::keyword_count; ++i) {
    std::string k(translator::keyword(i));
    for (int variant = 0; variant < 8; ++variant) {
      std::string w = k;
      for (char& c : w)
        if (c >= 'A' && c <= 'Z' && (random() & 1)) c = static_cast<char>(c + 32);
      words.push_back(w);
      words.push_back(w.substr(1));
      words.push_back(w.substr(0, w.size() - 1));
      words.push_back(w + "s");
      words.push_back("x" + w);
      std::string flipped = w;
      flipped[random() % w.size()] ^= 0x80;
      words.push_back(flipped);
    }
  }
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzAEIOUNST':)-\x80\xC1\xFF";
  for (int i = 0; i < 200000; ++i) {
    std::string w(1 + random() % 12, ' ');
    for (char& c : w) c = alphabet[random() % alphabet.size()];
    words.push_back(w);
  }
  for (int i = 0; i < 20000; ++i) {  // any non-zero bytes, long ones too
    std::string w(1 + random() % 40, ' ');
    for (char& c : w) c = static_cast<char>(1 + random() % 255);
    words.push_back(w);
  }
  for (int value = 1; value < 256; ++value)
    for (std::size_t n : {8, 15, 16, 17, 24}) words.emplace_back(n, static_cast<char>(value));
  for (const std::string& w : words) {
    auto expected = keyword_by_the_rules(w);
    ASSERT_EQ(find_keyword(w), expected) << visible(w);
    std::string padded = w + std::string(16, '\x61');
    auto found = translator::lookup::find_masked(padded.data(), w.size());
    ASSERT_EQ(found.matched != 0, expected.has_value()) << visible(w);
    if (expected) {
      ASSERT_EQ(found.keyword, *expected) << visible(w);
    }
  }
}

// --- the filter core -------------------------------------------------------

std::string translate_in_blocks(std::string_view input, const std::vector<std::size_t>& cuts, tiers::tier tier,
                                line_ends ends = line_ends::lf) {
  return testing_support::pushed_in_blocks(translator::translation_filter(ends, tier), input, cuts);
}

std::string translate(std::string_view input, tiers::tier tier, line_ends ends = line_ends::lf) {
  return translate_in_blocks(input, {}, tier, ends);
}

// Each test of the filter core runs once per tier it is built with; a tier
// this processor lacks is skipped by name.
class filter_tier : public testing_support::per_tier<translator::built_tiers> {
 protected:
  std::string on() const { return "tier " + std::string(tiers::tier_name(GetParam())); }
};

INSTANTIATE_TEST_SUITE_P(tiers, filter_tier, ::testing::ValuesIn(testing_support::tiers_of(translator::built_tiers())),
                         testing_support::tier_test_name);

// Which tiers the tests below run here, and which they skip.
TEST(filter_tiers, run_here) {
  std::printf("%s\n", testing_support::tiers_here("filter", translator::built_tiers()).c_str());
  testing_support::expect_sound_choice(translator::built_tiers(), translator::translation_filter(line_ends::lf).tier());
}

struct filter_case {
  const char* name;
  std::string input;
  std::string output;
};

const std::string long_word(300, 'q');

const filter_case filter_cases[] = {
    {"example_toy", "It isn't nothing, just a toy.\n", "hit ain't nary a thang, jest a gee-haw whimmy-diddle.\n"},
    {"example_walking", "Walking and talking, anything goes!\n", "moseyin' an' talkin', nothin' high-tails it!\n"},
    {"example_huh", "Huh? My mother and father replied.\n", "What in tarnation?!? My maw an' paw hollered back.\n"},
    {"example_singing", "SINGING in the RAIN\n", "SINGING in th' RAIN\n"},
    {"example_slash", "going/coming\n", "gwine/comin'\n"},
    {"example_colon", "Hello: friend\n", "Hello: buddy\n"},
    {"example_parens", "(hello) hello dead.\n", "(hello) howdy deader 'n a doornail.\n"},
    {"example_smiley", "ok :) bye\n", "ok (I'm jest a-kiddin') bye\n"},
    {"example_medium", "Medium dream?\n", "middlin' musin'?\n"},
    {"example_nothing", "Nothing? Anything!\n", "nary a thang? nothin'!\n"},
    {"example_ing", "something King KING Bring ing\n", "somethin' Kin' KING Brin' in'\n"},
    {"example_and", "And AND and\n", "an' an' an'\n"},
    {"empty", "", ""},
    {"no_final_delimiter", "thanks", "'preciation"},
    {"delimiters_only", "?!, ;\n\n./", "?!, ;\n\n./"},
    {"lookup_once", "it anything hit", "hit nothin' knock the fire out of"},
    {"ing_rule_edges", "ing in ng ings Ing inG ING xing", "in' in ng ings Ing inG ING xin'"},
    {"apostrophes", "it's its it: it-", "hit's hits it: it-"},
    {"tab_joins", "it\tis", "it\tis"},
    {"nul_dropped_inside_word", "i\0t \0\0 ,\0"s, "hit  ,"},
    {"nul_joins_into_keyword", "walk\0ing talk\0ing"s, "moseyin' talkin'"},
    {"high_bytes_are_word_characters", "it\xFF it \xFFing", "it\xFF hit \xFFin'"},
    {"control_bytes", "\x1A\x1B" "it", "\x1A\x1B" "it"},
    {"cr_is_a_word_character_here", "it\r\n", "it\r\n"},
    {"word_of_255", std::string(252, 'a') + "ing.", std::string(252, 'a') + "in'."},
    {"long_word_kept_whole", long_word + " it", long_word + " hit"},
    {"long_word_ing", long_word + "ing\n", long_word + "in'\n"},
    {"long_word_starting_like_a_keyword", "television" + long_word + " television",
     "television" + long_word + " that movin' pitcher contraption"},
    {"long_word_with_nuls", "\0"s + long_word + "\0in\0g"s, long_word + "in'"},
    // NULs in runs longer and shorter than the 64 bytes they are dropped
    // in, and scattered among letters, across those chunks' edges.
    {"nul_runs_across_chunks",
     "it"s + std::string(130, '\0') + " walk" + std::string(64, '\0') + "ing " + repeated("a\0"s, 90) + " it" +
         std::string(63, '\0'),
     "hit moseyin' " + std::string(90, 'a') + " hit"},
    {"nul_every_third_byte", repeated("it\0"s, 40) + " it\0"s, repeated("it", 40) + " hit"},
    // Found by fuzzing: a word of 16 or more 0xFF bytes once vanished.
    {"high_byte_run", "It " + std::string(17, '\xFF') + "isn't it", "hit " + std::string(17, '\xFF') + "isn't hit"},
    {"high_byte_run_of_16", std::string(16, '\xFF') + " " + std::string(32, '\xFF'),
     std::string(16, '\xFF') + " " + std::string(32, '\xFF')},
    // 38 and 50 delimiters in 64 bytes: more word ends than a chunk's usual
    // share, which the word finder writes out apart.
    {"dense_delimiters", repeated(",;.it", 20), repeated(",;.hit", 20)},
    {"denser_delimiters", repeated(",,,,,,,it", 10), repeated(",,,,,,,hit", 10)},
};

// The reference itself reproduces the hand-written table.
TEST(translation_rules, give_every_case_of_the_table) {
  for (const filter_case& c : filter_cases) EXPECT_EQ(visible(translated_by_the_rules(c.input)), visible(c.output)) << c.name;
}

TEST_P(filter_tier, cases_with_either_line_end) {
  ASSERT_EQ(translator::translation_filter(line_ends::lf, tier()).tier(), tier());
  for (const filter_case& c : filter_cases) {
    EXPECT_EQ(visible(translate(c.input, tier())), visible(c.output)) << c.name << ", " << on();
    EXPECT_EQ(visible(translate(c.input, tier(), line_ends::crlf)), visible(crlf(c.output))) << c.name << ", " << on();
  }
}

TEST_P(filter_tier, output_does_not_depend_on_block_boundaries) {
  for (const filter_case& c : filter_cases) {
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut)
      ASSERT_EQ(visible(translate_in_blocks(c.input, {cut}, tier())), visible(c.output))
          << c.name << " cut at " << cut << ", " << on();
    std::vector<std::size_t> every;
    for (std::size_t i = 1; i < c.input.size(); ++i) every.push_back(i);
    ASSERT_EQ(translate_in_blocks(c.input, every, tier(), line_ends::crlf), crlf(c.output))
        << c.name << " one byte at a time, " << on();
  }
}

// Every keyword of the table, as stored, in capitals and capitalised, as
// each of the first 17 words of a text of 40: the sieves take the words
// eight at a time, each in a lane of its own, and must let every keyword
// through in every lane.
TEST_P(filter_tier, every_keyword_in_every_lane) {
  for (const translator::keyword_entry& e : translator::keyword_entries) {
    const std::string word(e.keyword);
    std::string capitalised = word;
    capitalised[0] = upcase_copy(word.substr(0, 1))[0];
    for (const std::string& w : {word, upcase_copy(word), capitalised}) {
      for (std::size_t before = 0; before <= 16; ++before) {
        std::string text;
        for (std::size_t i = 0; i < before; ++i) text += i % 3 == 0 ? "a " : i % 3 == 1 ? "word " : "\n";  // one word each
        text += w + " ";
        for (std::size_t i = before + 1; i < 40; ++i) text += "tail ";
        text += "\n";
        ASSERT_EQ(visible(translate(text, tier())), visible(translated_by_the_rules(text)))
            << w << " after " << before << " words, " << on();
      }
    }
  }
}

// Seeded random texts, pushed whole and cut at random points, on each tier
// and with both line ends, against the rules applied word by word. Some are
// large enough for several slices of the inner loop and several pieces of a
// block, with words across their borders.
TEST_P(filter_tier, random_text_agrees_with_the_rules) {
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {"it",    "nothing", "walking", "And",     "ing",    "talking", ":)",
                                           "\0"s,   " ",       ",",       "\n",     "?!",     "\t",      "\xFF",
                                           "going", long_word, "hello",   "wow",     "x",      "Thing",   "\n\n",
                                           "in",    "g",       "dream",   "DOG",     "\r",    "toy.",    "electricity",
                                           "huh",   "sing",    "ng",      "i",       "/",      ";",       "\x1A"};
  const std::string letters = "ingINGt'; .\n\0x"s;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    std::size_t size = round % 50 == 0 ? 70000 : round % 10 == 0 ? 9000 : 3000;
    if (round % 4 == 3) {  // bytes from a small alphabet: "ing" and delimiters in every order
      while (text.size() < size) text += letters[random() % letters.size()];
    } else {
      while (text.size() < size) text += pieces[random() % pieces.size()];
    }
    if (round % 25 == 0) text.insert(text.size() / 2, std::string(5000 + random() % 300, 'w') + "ing");
    std::vector<std::size_t> cuts;
    for (std::size_t at = random() % 40; at < text.size(); at += 1 + random() % 200) cuts.push_back(at);
    const std::string expected = translated_by_the_rules(text);
    ASSERT_EQ(translate(text, tier()), expected) << "round " << round << ", " << on();
    ASSERT_EQ(translate_in_blocks(text, cuts, tier()), expected) << "round " << round << " in blocks, " << on();
    ASSERT_EQ(translate_in_blocks(text, cuts, tier(), line_ends::crlf), crlf(expected))
        << "round " << round << " in blocks, CR LF, " << on();
  }
}

// --- the keyword dump ------------------------------------------------------

TEST(dump_requested, only_a_whole_slash_w_argument) {
  struct switch_case {
    std::vector<const char*> args;
    bool dump;
  };
  const switch_case cases[] = {
      {{"rustik", "/w"}, true},         {{"rustik", "/W"}, true},   {{"rustik", "file", "x", "/w"}, true},
      {{"rustik", "/w", "/W"}, true},   {{"rustik"}, false},        {{"rustik", "-w"}, false},
      {{"rustik", "w"}, false},         {{"rustik", "/w2"}, false}, {{"rustik", "/ww"}, false},
      {{"rustik", "//w"}, false},       {{"rustik", " /w"}, false}, {{"rustik", ""}, false},
      {{"/w"}, false},  // the program's own name is no argument
  };
  for (const switch_case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string("[") + a + "]";
    EXPECT_EQ(translator::dump_requested(c.args), c.dump) << shown;
  }
}

TEST(translator_table, dump_report) {
  std::string report = translator::dump_keywords("/usr/bin/rustik", {"translator/main.cpp", "14:05:09", "Jan 02 2001"});
  std::vector<std::string> lines;
  for (std::size_t from = 0, lf; (lf = report.find('\n', from)) != std::string::npos; from = lf + 1)
    lines.push_back(report.substr(from, lf - from));
  ASSERT_EQ(lines.size(), 130u);
  EXPECT_EQ(report.back(), '\n');
  const std::vector<std::string> head = {"Word Dump for /usr/bin/rustik (translator/main.cpp) v2.800",
                                         "Compiled 14:05:09 / Jan 02 2001",
                                         "",
                                         "Keyword-Match-List:",
                                         "",
                                         "Original <---> Translated to:",
                                         "^^^^^^^^^^^^^^^^^^^^^^^^^^^^^"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), head);
  EXPECT_EQ(visible(report), visible(testing_support::keyword_dump_by_the_rules(
                                "/usr/bin/rustik", "translator/main.cpp", "14:05:09 / Jan 02 2001")));
  EXPECT_EQ(lines[7], "IT <---> hit");
  EXPECT_EQ(lines[8], "ISN'T <---> ain't");
  EXPECT_EQ(lines[7 + 24], "HUH <---> What in tarnation?!");
  EXPECT_EQ(lines[7 + 60], "AND <---> an'");
  EXPECT_EQ(lines[7 + 99], "AND <---> an'");
  EXPECT_EQ(lines[7 + 117], ":) <---> (I'm jest a-kiddin')");
  EXPECT_EQ(lines[126], "REPLIED <---> hollered back");
  EXPECT_EQ(lines[127] + lines[128] + lines[129], "");
}


// Every byte value, at every position of the 64 that the word finder scans
// at once, ends a word exactly when it is one of the eight delimiters.
TEST_P(filter_tier, every_byte_value_in_every_position) {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < 70; ++at) {
      std::string text(80, 'x');
      text.replace(at, 2, "it");
      text[at + 2] = static_cast<char>(value);
      bool ends = testing_support::is_delimiter_by_the_rules(static_cast<char>(value));
      std::string expected = text;
      if (value == 0) {
        expected.erase(at + 2, 1);  // dropped: "it" and the x behind it form one word
      } else if (ends) {
        expected.replace(at, 2, at == 0 ? "hit" : "it");  // a whole word only at the start
      }
      ASSERT_EQ(visible(translate(text, tier())), visible(expected)) << "byte " << value << " at " << at << ", " << on();
    }
  }
}

// The word finder's delimiter mask, for every byte value in every one of
// the 64 positions.
TEST_P(filter_tier, delimiter_mask_marks_exactly_the_delimiters) {
  const auto mask64 = translator::choose_kernel(tier()).run.delimiter_mask;
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < 64; ++at) {
      std::string text(64, 'a');
      text[at] = static_cast<char>(value);
      text[(at + 17) % 64] = '!';
      std::uint64_t expected = 0;
      for (std::size_t i = 0; i < 64; ++i) expected |= std::uint64_t{testing_support::is_delimiter_by_the_rules(text[i])} << i;
      ASSERT_EQ(mask64(text.data()), expected) << "byte " << value << " at " << at << ", " << on();
    }
  }
}

}  // namespace
