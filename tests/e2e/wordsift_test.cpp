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

TEST(wordsift, words_found_past_32767) {
  temp_dir dir;
  std::string words;
  // The full stop ends each word, giving 40000 words in 200000 characters, past both a signed
  // 16-bit count and the 65535 limit of the character count. The length 4 is needed because the
  // default of 5 would pass over "word".
  for (int i = 0; i < 40000; ++i) words += "word.";
  auto r = run({WORDSIFT, dir.write("f", words), "4"});
  EXPECT_TRUE(r.out.ends_with(crlf("\nClosing file\n40000 words found, more than 65535 characters parsed.\n")))
      << visible(r.out.substr(r.out.size() - 100));
  EXPECT_EQ(r.exit_code, 1);
}

TEST(wordsift, long_path_used_in_full) {
  temp_dir dir;
  std::string deep = dir.path();
  // Six folders of 51 characters with their slash add 306 to the path, while each name stays
  // within the file system's limit for one name.
  for (int i = 0; i < 6; ++i) deep += "/" + std::string(50, 'd');
  std::filesystem::create_directories(deep);
  std::string file = deep + "/a file with spaces.txt";
  // The helper takes a name relative to its folder, so the folder's path and the slash are cut
  // off.
  dir.write(file.substr(dir.path().size() + 1), "found it\n");
  auto r = run({WORDSIFT, file, "/q"});
  // Without /s a space may stand inside a find, so both words come out as one line of 8
  // characters.
  EXPECT_EQ(r.out, "found it\r\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(wordsift, read_error_after_the_open) {
  // /proc/self/mem opens, but reading its first page fails.
  auto r = run({WORDSIFT, "/proc/self/mem"});
  // The "Words found:" heading is absent because it is written only before a first word.
  EXPECT_EQ(r.out, crlf("Opening file /proc/self/mem...\nExamining file for words of at least 5 chars.\n"
                        "Beginning search...\nError reading input file /proc/self/mem: Input/output error\n"));
  EXPECT_EQ(r.exit_code, 3);
}

TEST(wordsift, write_error_is_reported) {
  temp_dir dir;
  run_options options;
  options.stdout_path = "/dev/full";
  // The second command has no file name, so it is the help text that meets the full device.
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
  // With /s each space ends a word, so the output is 400000 lines of 7 bytes, 2.8 million in all,
  // far beyond what a pipe holds.
  auto r = run({WORDSIFT, dir.write("f", words), "/q", "/s"}, options);
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err, "");
}

}  // namespace
