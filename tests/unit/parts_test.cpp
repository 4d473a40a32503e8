// A file cut into parts on several threads (platform/parts.h), with each
// core's part work: the output, the counts and the end of the text are
// those of one pass over the whole file, wherever the cuts fall, at any
// number of threads. The parts here are tiny, so that cuts fall inside
// words, runs, CR LF pairs and right at a Ctrl-Z.
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "parts.h"
#include "split_runs.h"
#include "temp_dir.h"
#include "text.h"

namespace {

using namespace std::string_literals;
using testing_support::core_runs;
using testing_support::filter_runs;
using testing_support::run_split_into;
using testing_support::scan_runs;
using testing_support::tally_runs;
using testing_support::visible;

constexpr unsigned thread_counts[] = {1, 2, 3, 8};
// For the tables of many small texts, which the emulators of the other
// processors start threads for slowly: one worker, and threads that take
// parts out of order.
constexpr unsigned few_thread_counts[] = {1, 3};

// The text in a file, split in parts of part_size on each count of threads.
class split_file : public ::testing::Test {
 protected:
  void expect_same(core_runs& runs, const std::string& raw, std::uint64_t part_size, const std::string& what,
                   bool adapts = false, std::span<const unsigned> counts = thread_counts) {
    const std::string path = dir_.write("input", raw);
    const std::string expected = runs.whole(raw);
    for (unsigned threads : counts) {
      // Opened anew each time: on Windows a read at an offset moves where
      // the handle's reads stand.
      platform::file input = platform::file::open_for_reading(path);
      ASSERT_TRUE(input.is_open());
      const auto plan = platform::plan_split(input, {threads, part_size, 0, adapts, 1});
      if (threads == 1) {
        EXPECT_FALSE(plan) << "one thread is no split";
        platform::split_plan one{input.handle(), 0, raw.size(), part_size, 1, adapts};
        ASSERT_EQ(visible(runs.split(one)), visible(expected)) << what << ", parts of " << part_size << ", 1 worker";
        continue;
      }
      if (raw.size() <= part_size) {
        EXPECT_FALSE(plan) << "one part is no split";
        continue;
      }
      ASSERT_TRUE(plan);
      ASSERT_EQ(visible(runs.split(*plan)), visible(expected))
          << what << ", parts of " << part_size << ", " << threads << " threads";
    }
  }

  // Every core, wordsift at a few settings.
  std::vector<std::unique_ptr<core_runs>> every_core() {
    std::vector<std::unique_ptr<core_runs>> cores;
    cores.push_back(std::make_unique<tally_runs>());
    cores.push_back(std::make_unique<filter_runs>());
    for (auto [wordlen, quiet, exact, nospaces] : {std::tuple{5, false, false, false}, {1, false, false, true},
                                                   {3, true, true, false}, {254, false, false, false}}) {
      scanner::scan_settings s;
      s.filename = "input";
      s.wordlen = static_cast<std::int16_t>(wordlen);
      s.quiet = quiet;
      s.exact = exact;
      s.nospaces = nospaces;
      cores.push_back(std::make_unique<scan_runs>(s));
    }
    return cores;
  }

  testing_support::temp_dir dir_;
};

// Prose, with keywords, delimiters and long runs: what every cut falls in.
std::string prose(std::size_t size) {
  const std::string piece = "I was going, said the king; nothing.\r\nA singing bird! you are, wasn't it? ";
  std::string text;
  while (text.size() < size) text += piece;
  text.resize(size);
  return text;
}

TEST_F(split_file, a_text_cut_at_every_point) {
  const std::string text = prose(300) + std::string(254, 'q') + " ." + std::string(255, 'r') + "\r\n" + prose(90);
  for (auto& core : every_core())
    for (std::uint64_t part = 1; part <= 96; part += part < 12 ? 1 : 7) expect_same(*core, text, part, "prose");
}

// A feature at every offset around a cut, parts of 64 bytes: every place
// where its first or its last byte stands within a few bytes of a cut (the
// places between, where it lies whole inside a part or spans one whole,
// every fifth).
TEST_F(split_file, each_feature_at_every_offset_around_a_cut) {
  constexpr std::size_t part = 64;
  const std::string features[] = {"word",           "wording",          std::string(254, 'k'),
                                  std::string(255, 'k'), std::string(253, 'k') + " ", "\r\n",
                                  "\x1A",           "ing\r\n",          std::string(40, 'x') + "ing "};
  const auto near_a_cut = [](std::size_t offset) {
    const std::size_t in_part = offset % part;
    return in_part <= 3 || in_part >= part - 3;
  };
  for (auto& core : every_core()) {
    for (const std::string& feature : features) {
      for (std::size_t at = 0; at <= 2 * part; ++at) {
        if (!near_a_cut(at) && !near_a_cut(at + feature.size()) && at % 5 != 0) continue;
        std::string text = prose(3 * part + feature.size());
        text.replace(at, feature.size(), feature);
        expect_same(*core, text, part, visible(feature.substr(0, 12)) + " at " + std::to_string(at), false,
                    few_thread_counts);
      }
    }
  }
}

TEST_F(split_file, one_run_over_the_whole_file) {
  for (auto& core : every_core()) {
    expect_same(*core, std::string(5000, 'a'), 64, "a run of letters");
    expect_same(*core, std::string(5000, 'a') + ".", 64, "a run of letters, then a full stop");
    expect_same(*core, "." + std::string(3000, 'b') + "c d", 100, "a run after the first byte");
  }
}

TEST_F(split_file, sizes_at_a_multiple_of_the_part_and_one_past) {
  for (auto& core : every_core()) {
    for (std::size_t size : {512, 513, 511}) expect_same(*core, prose(size), 128, std::to_string(size) + " bytes");
  }
}

// The bytes past the size measured for the plan (a file that grew since)
// are read to the real end, a plan of no part at all included.
TEST_F(split_file, a_file_grown_since_it_was_measured_is_read_to_its_end) {
  const std::string raw = prose(700);
  const std::string path = dir_.write("input", raw);
  for (auto& core : every_core()) {
    for (std::uint64_t measured : {0, 300}) {
      for (unsigned threads : {2, 3}) {
        platform::file input = platform::file::open_for_reading(path);
        ASSERT_TRUE(input.is_open());
        const platform::split_plan plan{input.handle(), 0, measured, 64, threads, false};
        EXPECT_EQ(visible(core->split(plan)), visible(core->whole(raw)))
            << measured << " bytes measured, " << threads << " threads";
      }
    }
  }
}

TEST_F(split_file, seeded_random_texts) {
  std::mt19937 random(28);
  const std::string alphabet = "abcingXYZ      .,;!?/\n\r\0\x1A\xC1\xFF" "09"s;
  auto cores = every_core();
  for (int round = 0; round < 120; ++round) {
    std::string text(1 + random() % 4000, ' ');
    const unsigned runny = 1 + round % 6;
    for (char& c : text) {
      std::size_t pick = random() % (2 * runny) ? random() % 16 : random() % alphabet.size();
      // A Ctrl-Z in few texts, most of them late.
      if (alphabet[pick] == '\x1A' && random() % 8 != 0) pick = 0;
      c = alphabet[pick];
    }
    if (round % 5 == 0) text.insert(random() % text.size(), std::string(240 + random() % 30, 'q'));
    const std::uint64_t part = 1 + random() % (round % 2 ? 40 : 700);
    expect_same(*cores[round % cores.size()], text, part, "round " + std::to_string(round));
  }
}

// A part whose output outgrows its bound is finished by the writer, from
// where its work stopped: short words, every one reported; and parts whose
// size follows the output of those before.
TEST_F(split_file, output_past_a_parts_bound) {
  scanner::scan_settings s;
  s.wordlen = 1;
  s.nospaces = true;
  scan_runs runs(s);
  filter_runs filter;
  const std::string text = testing_support::repeated("ab cd ", 1 << 20);
  expect_same(runs, text, 2 << 20, "6 MiB of short words");
  expect_same(filter, text, 2 << 20, "6 MiB of short words");
  // Parts whose size follows their output, from 256 KiB.
  expect_same(runs, text, 1 << 20, "6 MiB of short words, parts adapting", true);
  tally_runs tally;
  expect_same(tally, text + prose(3000) + "\x1A" + prose(100), 1 << 18, "a count, parts adapting", true);
}

// The indicator's steps come as parts join: one call a part.
TEST_F(split_file, each_part_joins_once) {
  const std::string text = prose(1000);
  const std::string path = dir_.write("input", text);
  platform::file input = platform::file::open_for_reading(path);
  tally::letter_tally counted;
  tally::tally_part carried(counted);
  std::size_t joins = 0;
  run_split_into(*platform::plan_split(input, {3, 100, 0, false, 1}), carried, [] { return std::make_unique<tally::tally_part>(); },
                 &joins);
  EXPECT_EQ(joins, 10u);
  EXPECT_EQ(counted.characters(), testing_support::read_in_text_mode(text).size());
}

TEST(plan_split, only_a_regular_file_large_enough) {
  testing_support::temp_dir dir;
  platform::file small = platform::file::open_for_reading(dir.write("small", "abc"));
  EXPECT_FALSE(platform::plan_split(small, {4, 1, 4, false, 1}));
  const auto plan = platform::plan_split(small, {4, 1, 3, false, 1});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->threads, 3u) << "no more threads than parts";
  EXPECT_EQ(plan->to, 3u);
  EXPECT_FALSE(platform::plan_split(small, {1, 1, 0, false, 1})) << "one thread reads as today";
  const unsigned processors = platform::system::usable_processors();
  EXPECT_GE(processors, 1u);
  const auto by_default = platform::plan_split(small, {0, 1, 0, false, 1});
  ASSERT_EQ(by_default.has_value(), processors > 1) << "the default: one thread a processor";
  EXPECT_FALSE(platform::plan_split(small, {4, 1, 0, false, 2})) << "a thread for every two parts: one";
  if (by_default) {
    EXPECT_EQ(by_default->threads, std::min(processors, 3u));
  }
}

}  // namespace
