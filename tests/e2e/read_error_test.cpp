// A read that fails part of the way through the input (the failing_read
// stand-in makes it fail after a given number of bytes): what was written
// before stays written, one line on standard error (or, for wordsift, on
// standard output) tells of the failure, and the exit code says failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "program_cases.h"
#include "run.h"

namespace {

using testing_support::crlf;
using testing_support::repeated;
using testing_support::run;
using testing_support::run_options;
using testing_support::temp_dir;
using testing_support::visible;

run_options failing_after(std::size_t bytes) {
  run_options options;
  options.env = {"LD_PRELOAD=" FAILING_READ, "DOSTEXT_FAIL_READ_AFTER=" + std::to_string(bytes)};
  // A sanitized build's runtime must otherwise come first among the preloads.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
  return options;
}

TEST(read_error, rustik_keeps_the_text_translated_before_it) {
  // 14 bytes a line: the failure comes 2 bytes into line 358, inside "it".
  run_options options = failing_after(5000);
  options.input = repeated("it is nothing\n", 1000);
  auto r = run({RUSTIK}, options);
  EXPECT_EQ(visible(r.out), visible(crlf(repeated("hit is nary a thang\n", 357) + "hit")));
  EXPECT_EQ(r.err, "rustik: read error on standard input: Input/output error\r\n");
  EXPECT_EQ(r.exit_code, 3);
}

TEST(read_error, wordsift_keeps_the_words_found_before_it) {
  temp_dir dir;
  run_options options = failing_after(3000);
  options.cwd = dir.path();
  dir.write("f", repeated("words, ", 1000));  // 7 bytes each: the failure cuts the 429th word
  auto r = run({WORDSIFT, "f"}, options);
  EXPECT_EQ(visible(r.out), visible(crlf("Opening file f...\nExamining file for words of at least 5 chars.\n"
                                         "Beginning search...\n\nWords found:\n" + repeated("words\n", 428) +
                                         "Error reading input file f: Input/output error\n")));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 3);
}

TEST(read_error, abctally_keeps_the_indicator_and_shows_no_chart) {
  temp_dir dir;
  run_options options = failing_after(2500);
  options.cwd = dir.path();
  dir.write("f", std::string(5000, 'a'));
  auto r = run({ABCTALLY, "f"}, options);
  EXPECT_EQ(r.out, "Reading file, please wait....");
  EXPECT_EQ(visible(r.err), visible("|/\r\nabctally: error reading f: Input/output error\r\n"));
  EXPECT_EQ(r.exit_code, 1);
}

// Standard output and error into one file: the progress message stands
// unfinished there, and the error line starts below it.
TEST(read_error, abctally_error_line_below_the_progress_message_in_one_file) {
  temp_dir dir;
  run_options options = failing_after(2500);
  options.cwd = dir.path();
  dir.write("f", std::string(5000, 'a'));
  auto r = testing_support::run({"/bin/sh", "-c", std::string(ABCTALLY) + " f > log 2>&1"}, options);
  EXPECT_EQ(r.exit_code, 1);
  std::ifstream log(dir.path() + "/log", std::ios::binary);
  const std::string combined((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(visible(combined),
            visible("|/Reading file, please wait....\r\nabctally: error reading f: Input/output error\r\n"));
}

// The text ends at its Ctrl-Z: the file behind it is never read, so that a
// read there that would fail changes nothing.
TEST(read_error, abctally_reads_nothing_behind_the_ctrl_z) {
  temp_dir dir;
  run_options options = failing_after(2500);
  options.cwd = dir.path();
  const std::string raw = "ab\r\nc\x1A" + std::string(2494, 'x') + std::string(5000, 'y');
  dir.write("f", raw);
  auto r = run({ABCTALLY, "f"}, options);
  const program_cases::program_case expected = program_cases::chart_case("ctrl_z", "f", raw);
  EXPECT_EQ(visible(r.out), visible(expected.out));
  EXPECT_EQ(visible(r.err), visible(expected.err));
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
