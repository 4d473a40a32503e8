// wordsift run as a program: its whole standard output byte for byte (CR LF
// line ends), nothing on standard error, and its exit code.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "run.h"

namespace {

using namespace std::string_literals;
using testing_support::crlf;
using testing_support::run;
using testing_support::run_options;
using testing_support::temp_dir;
using testing_support::visible;

std::string help() {
  auto pad = [](std::string text) { return text + std::string(78 - text.size(), ' ') + "\n"; };
  return crlf(pad("WORDSIFT") + pad("  Scans binary files for text strings.") + pad("") + pad("  Usage:") +
              pad("    WORDSIFT[.EXE] filename [wordlen] [/Q] [/S] [/E] [/?]") + pad("") +
              pad("  filename: This argument is required. Indicates the file to be parsed.") +
              pad("  wordlen:  Optional. A text string must be this long to qualify as a word.") +
              pad("  /Q        Quiet mode.  Output only the words found and error messages.") +
              pad("  /S        No spaces.  Does not count space characters as part of a word.") +
              pad("  /E        Outputs only words of EXACTLY 'wordlen' characters. Default is off") +
              "  /?        Shows this help screen." + std::string(12, ' ') + "\t\t" + std::string(23, ' ') + "\t  \n" +
              std::string(50, ' ') + "\t\t\t" + std::string(20, ' ') + "\n" +
              pad("  Rebuilt for Linux: the README lists where it differs from the DOS original."));
}

std::string report(const std::string& file, const std::string& examining, const std::string& words,
                   const std::string& summary) {
  return crlf("Opening file " + file + "...\nExamining file for words of " + examining + " chars.\n" +
              "Beginning search...\n" + (words.empty() ? "" : "\nWords found:\n" + words) + "\nClosing file\n" +
              summary + "\n");
}

struct program_case {
  const char* name;
  std::vector<std::string> args;  // "FILE" stands for the input file's path
  std::string input;
  std::string out;  // "FILE" likewise
  int exit_code;
};

TEST(wordsift, command_lines_and_reports) {
  const std::string text = "the big cat.\nABC123def\n";
  const program_case cases[] = {
      {"no_argument", {}, "", help(), 2},
      {"help_second", {"FILE", "/?"}, text, help(), 2},
      {"help_fifth_behind_others", {"FILE", "7", "/q", "/e", "/?"}, text, help(), 2},
      {"help_with_missing_file", {"/no/such/file", "/?"}, "", help(), 2},
      {"help_first_is_a_file_name", {"/?"}, "", crlf("Cannot open input file /?\n"), 3},
      {"help_sixth_is_ignored", {"FILE", "3", "/q", "/s", "/e", "/?"}, text, crlf("the\nbig\ncat\nABC\ndef\n"), 1},
      {"default_report", {"FILE"}, text,
       report("FILE", "at least 5", "the big cat\n", "1 words found,  23 characters parsed."), 1},
      {"length_3", {"FILE", "3"}, text,
       report("FILE", "at least 3", "the big cat\nABC\ndef\n", "3 words found,  23 characters parsed."), 1},
      {"exact_nospaces_quiet", {"FILE", "/E", "3", "/S", "/Q"}, text, crlf("the\nbig\ncat\nABC\ndef\n"), 1},
      {"negative_length", {"FILE", "-3"}, text, report("FILE", "at least -3", "", "0 words found,  23 characters parsed."), 1},
      {"empty_file", {"FILE"}, "", report("FILE", "at least 5", "", "0 words found,  0 characters parsed."), 1},
      {"empty_file_quiet", {"FILE", "/q"}, "", "", 1},
      {"binary_bytes_and_ctrl_z", {"FILE", "4", "/q"}, "\x1A\r\nword\x1A" "more\0text\xFFhere"s,
       crlf("word\nmore\ntext\nhere\n"), 1},
      {"word_at_the_very_end", {"FILE", "/q"}, "...hello", crlf("hello\n"), 1},
      {"trailing_spaces_written", {"FILE", "/q"}, "abcd .", crlf("abcd \n"), 1},
      {"missing_file", {"/no/such/file"}, "", crlf("Cannot open input file /no/such/file\n"), 3},
      {"missing_file_quiet", {"/no/such/file", "/q"}, "", crlf("Cannot open input file /no/such/file\n"), 3},
      {"directory", {"/"}, "", crlf("Cannot open input file /\n"), 3},
  };
  for (const program_case& c : cases) {
    temp_dir dir;
    std::string file = dir.write("input.bin", c.input);
    std::vector<std::string> argv = {WORDSIFT};
    for (std::string a : c.args) argv.push_back(a == "FILE" ? file : a);
    std::string expected = c.out;
    for (std::size_t at; (at = expected.find("FILE")) != std::string::npos;) expected.replace(at, 4, file);
    auto r = run(argv);
    EXPECT_EQ(visible(r.out), visible(expected)) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
  }
}

TEST(wordsift, byte_counts_stop_at_65535) {
  for (auto [size, figure] : {std::pair<std::size_t, std::string>{65535, " 65535"}, {65536, "more than 65535"}}) {
    temp_dir dir;
    std::string file = dir.write("f", std::string(size, '.'));
    auto r = run({WORDSIFT, file});
    EXPECT_TRUE(r.out.ends_with(crlf("\nClosing file\n0 words found, " + figure + " characters parsed.\n")))
        << visible(r.out);
  }
}

TEST(wordsift, words_found_past_32767) {
  temp_dir dir;
  std::string words;
  for (int i = 0; i < 40000; ++i) words += "word.";
  auto r = run({WORDSIFT, dir.write("f", words), "4"});
  EXPECT_TRUE(r.out.ends_with(crlf("\nClosing file\n40000 words found, more than 65535 characters parsed.\n")))
      << visible(r.out.substr(r.out.size() - 100));
  EXPECT_EQ(r.exit_code, 1);
}

TEST(wordsift, long_path_used_in_full) {
  temp_dir dir;
  std::string deep = dir.path();
  for (int i = 0; i < 6; ++i) deep += "/" + std::string(50, 'd');
  std::filesystem::create_directories(deep);
  std::string file = deep + "/a file with spaces.txt";
  dir.write(file.substr(dir.path().size() + 1), "found it\n");
  auto r = run({WORDSIFT, file, "/q"});
  EXPECT_EQ(r.out, "found it\r\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(wordsift, read_error_after_the_open) {
  // /proc/self/mem opens, but reading its first page fails.
  auto r = run({WORDSIFT, "/proc/self/mem"});
  EXPECT_EQ(r.out, crlf("Opening file /proc/self/mem...\nExamining file for words of at least 5 chars.\n"
                        "Beginning search...\nError reading input file /proc/self/mem: Input/output error\n"));
  EXPECT_EQ(r.exit_code, 3);
}

TEST(wordsift, write_error_is_reported) {
  temp_dir dir;
  run_options options;
  options.stdout_path = "/dev/full";
  for (std::vector<std::string> args : {std::vector<std::string>{WORDSIFT, dir.write("f", "some words here\n")},
                                        {WORDSIFT}}) {
    auto r = run(args, options);
    EXPECT_EQ(r.err, "wordsift: write error on standard output: No space left on device\r\n");
    EXPECT_EQ(r.exit_code, 3);
  }
}

TEST(wordsift, closed_pipe_ends_it_quietly) {
  temp_dir dir;
  std::string words;
  for (int i = 0; i < 400000; ++i) words += "words ";
  run_options options;
  options.stdout_limit = 1;
  auto r = run({WORDSIFT, dir.write("f", words), "/q", "/s"}, options);
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err, "");
}

}  // namespace
