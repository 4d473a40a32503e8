// abctally run with its streams redirected and no terminal: standard output
// and standard error byte for byte, and the exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "run.h"

namespace {

using namespace std::string_literals;
using testing_support::crlf;
using testing_support::run;
using testing_support::run_options;
using testing_support::temp_dir;
using testing_support::visible;

// What the program writes for a text, worked out independently: the text
// as text mode delivers it, the counts, a stable sort, printf's format.
struct expected_run {
  std::string out, err;
};

expected_run expected_for(const std::string& name, std::string_view raw) {
  std::string text;
  for (char c : raw) {
    if (c == '\x1A') break;
    if (c != '\r') text += c;
  }
  std::vector<std::pair<char, unsigned long long>> ranked;
  for (char l = 'A'; l <= 'Z'; ++l)
    ranked.emplace_back(l, std::count_if(text.begin(), text.end(), [l](char c) { return c == l || c == l + 32; }));
  std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.second > b.second; });
  std::string chart = "\nSorting letter frequency data, please wait....\nLetter Frequency Chart for " + name + ":\n";
  for (int r = 0; r < 13; ++r) {
    char row[128];
    std::snprintf(row, sizeof row, "%c = %-7llu                      %c = %-7llu\n", ranked[r].first, ranked[r].second,
                  ranked[r + 13].first, ranked[r + 13].second);
    chart += row;
  }
  chart += "\r\nProcessing complete.\n";
  std::string spins;
  for (std::size_t pass = 1; pass <= text.size() / 1000 + 1; ++pass) spins += "|/-\\"[(pass - 1) % 4];
  return {"Reading file, please wait...." + crlf(chart), spins};
}

TEST(abctally, charts_a_file) {
  struct chart_case {
    const char* name;
    std::string text;
  };
  std::string thousand(1000, 'e'), long_text;
  for (int i = 0; i < 3000; ++i) long_text += "The quick brown fox\r\njumps over the lazy dog. ";
  const chart_case cases[] = {
      {"empty", ""},
      {"one_a", "a"},
      {"only_b_and_d", "bBbBb dDdDd"},
      {"exactly_1000", thousand},
      {"1001", thousand + "x"},
      {"carriage_returns_not_counted_toward_a_chunk", std::string(999, 'a') + std::string(500, '\r') + "b"},
      {"ctrl_z_ends_the_text", "abc\x1A" "defdefdef" + thousand},
      {"nul_does_not_stop_counting", "ab\0cd"s + std::string(2500, '\0') + "zz"},
      {"high_bytes", "\xC4\xE4\xD6\xF6 caf\xE9"},
      {"long_text", long_text},
  };
  for (const chart_case& c : cases) {
    temp_dir dir;
    std::string file = dir.write("notes.txt", c.text);
    auto r = run({ABCTALLY, file});
    expected_run expected = expected_for(file, c.text);
    EXPECT_EQ(visible(r.out), visible(expected.out)) << c.name;
    EXPECT_EQ(visible(r.err), visible(expected.err)) << c.name;
    EXPECT_EQ(r.exit_code, 0) << c.name;
  }
}

TEST(abctally, closing_text_has_two_carriage_returns) {
  temp_dir dir;
  auto r = run({ABCTALLY, dir.write("f", "abc")});
  EXPECT_TRUE(r.out.ends_with("\r\r\nProcessing complete.\r\n")) << visible(r.out);
}

TEST(abctally, file_name_as_typed_and_in_full) {
  temp_dir dir;
  std::string name = "a rather long file name, " + std::string(80, 'n') + ".txt";
  dir.write(name, "Hi");
  run_options options;
  options.cwd = dir.path();
  auto r = run({ABCTALLY, name, "ignored", "arguments"}, options);
  EXPECT_NE(r.out.find("\r\nLetter Frequency Chart for " + name + ":\r\n"), std::string::npos) << visible(r.out);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(abctally, usage_screen) {
  for (std::vector<std::string> args : {std::vector<std::string>{ABCTALLY}, {ABCTALLY, ""}, {ABCTALLY, "", "x"}}) {
    auto r = run(args);
    std::string path = std::filesystem::canonical(ABCTALLY).string();
    EXPECT_TRUE(r.err.starts_with("ABCTALLY.EXE (" + path + ")\r\n")) << visible(r.err);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 9);
    EXPECT_NE(r.err.find("\r\nDisplays the letter frequency of any text file.        \r\n"), std::string::npos);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exit_code, 1);
  }
}

TEST(abctally, cannot_open) {
  for (std::string name : {"/no/such/file", "/"}) {
    auto r = run({ABCTALLY, name});
    EXPECT_EQ(r.err, "Cannot open input file " + name + "\r\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exit_code, 1);
  }
}

// Standard output goes out in blocks of 512 bytes and standard error at
// once, so into one file the indicator comes before all of the output.
TEST(abctally, output_and_indicator_in_one_file) {
  temp_dir dir;
  std::string text(4500, 'x');
  std::string file = dir.write("f", text);
  auto r = run({"/bin/sh", "-c", std::string(ABCTALLY) + " \"$0\" > \"$0.log\" 2>&1", file});
  EXPECT_EQ(r.exit_code, 0);
  std::ifstream log(file + ".log", std::ios::binary);
  std::string combined((std::istreambuf_iterator<char>(log)), {});
  expected_run expected = expected_for(file, text);
  EXPECT_EQ(visible(combined), visible(expected.err + expected.out));
}

TEST(abctally, read_error_gives_no_chart) {
  auto r = run({ABCTALLY, "/proc/self/mem"});
  EXPECT_EQ(r.out, "Reading file, please wait....");
  EXPECT_EQ(r.err, "abctally: error reading /proc/self/mem: Input/output error\r\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(abctally, write_error_is_reported) {
  temp_dir dir;
  run_options options;
  options.stdout_path = "/dev/full";
  auto r = run({ABCTALLY, dir.write("f", "abc")}, options);
  EXPECT_TRUE(r.err.ends_with("abctally: write error on standard output: No space left on device\r\n")) << visible(r.err);
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
