// What the WASI system does of its own, with the programs run under node
// (tools/wasi-run, LAUNCHER): a large input through pipes, a reader that
// goes away, a full device, both output streams into one file, and the one
// folder the programs may open files in. The table of cases runs here too
// (program_cases_test.cpp); these are what it cannot hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "own_input_cases.h"
#include "program_cases.h"
#include "program_texts.h"
#include "run.h"

namespace {

using testing_support::crlf;
using testing_support::repeated;
using testing_support::run;
using testing_support::run_options;
using testing_support::temp_dir;
using testing_support::visible;

std::vector<std::string> under_node(const std::string& program, std::vector<std::string> args = {}) {
  args.insert(args.begin(), {LAUNCHER, program});
  return args;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Far more than a block each way, through node's reads and writes of pipes,
// which may move less than was asked.
TEST(wasi_programs, large_input_streams_through_pipes) {
  run_options options;
  options.input = repeated("Nothing is going to stop the walking dog, friend.\n", 200000);
  auto r = run(under_node(RUSTIK), options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.out == crlf(repeated("nary a thang is gwine tuh stop th' moseyin' pooch, buddy.\n", 200000)))
      << r.out.size() << " bytes";
  EXPECT_EQ(r.err, "");
}

// WASI has no SIGPIPE: the programs end at once and quietly all the same,
// with the code a shell reports for a program that SIGPIPE ended.
TEST(wasi_programs, closed_pipe_ends_them_quietly_with_the_code_of_sigpipe) {
  temp_dir dir;
  run_options options;
  options.cwd = dir.path();
  options.stdout_limit = 1;
  dir.write("f", repeated("words ", 400000));
  options.input = repeated("a", 4 << 20) + "\n";
  for (auto args : {under_node(RUSTIK), under_node(WORDSIFT, {"f", "/q", "/s"})}) {
    auto r = run(args, options);
    EXPECT_EQ(r.exit_code, 141) << args[1];
    EXPECT_EQ(r.err, "") << args[1];
  }
}

// Output appended to the file being read would feed the program its own
// output without end: refused before anything is read, as on Linux, from
// the identity node's WASI gives the two descriptors.
TEST(wasi_programs, output_into_its_own_input_is_refused) {
  const std::string launch = std::string(LAUNCHER) + " ";
  testing_support::expect_output_into_own_input_refused({launch + RUSTIK, launch + WORDSIFT, launch + ABCTALLY});
}

TEST(wasi_programs, full_device_is_a_write_error) {
  temp_dir dir;
  run_options options;
  options.cwd = dir.path();
  options.stdout_path = "/dev/full";
  options.input = "it is small\n";
  dir.write("f", "some words here\n");
  auto r = run(under_node(RUSTIK), options);
  EXPECT_EQ(r.err, "rustik: write error on standard output: No space left on device\r\n");
  EXPECT_EQ(r.exit_code, 3);
  r = run(under_node(WORDSIFT, {"f"}), options);
  EXPECT_EQ(r.err, "wordsift: write error on standard output: No space left on device\r\n");
  EXPECT_EQ(r.exit_code, 3);
}

// Into one file, the indicator's steps come ahead of the report (written
// in blocks), and an error line starts below the unfinished progress
// message: the two descriptors are known for one file by the inode that
// the host gives.
TEST(wasi_programs, abctally_output_and_error_in_one_file) {
  temp_dir dir;
  run_options options;
  options.cwd = dir.path();
  const std::string text(4500, 'x');
  dir.write("f", text);
  const std::string launcher = LAUNCHER;
  auto r = run({"/bin/sh", "-c", launcher + " " ABCTALLY " f > log 2>&1"}, options);
  EXPECT_EQ(r.exit_code, 0);
  const program_cases::program_case chart = program_cases::chart_case("combined", "f", text);
  EXPECT_EQ(visible(file_text(dir.path() + "/log")), visible(chart.err + chart.out));

  if (std::string faults = ABCTALLY_FAULTS; !faults.empty()) {
    options.env = {program_cases::fault_variable(program_cases::fault::read) + "=2500"};
    r = run({"/bin/sh", "-c", launcher + " " + faults + " f > log 2>&1"}, options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(visible(file_text(dir.path() + "/log")),
              visible("|/Reading file, please wait....\r\nabctally: error reading f: I/O error\r\n"));
  }
}

// The host lets the programs into the current folder and what is under it,
// nothing else; word 0 is the program as the host names it.
TEST(wasi_programs, files_open_under_the_current_folder_only) {
  temp_dir dir;
  run_options options;
  options.cwd = dir.path() + "/work";
  std::filesystem::create_directories(options.cwd + "/sub");
  dir.write("work/sub/f", "found it\n");
  dir.write("outside", "found it\n");
  auto r = run(under_node(WORDSIFT, {"sub/f", "/q"}), options);
  EXPECT_EQ(r.out, "found it\r\n");
  for (const std::string& outside : {std::string("../outside"), dir.path() + "/outside"}) {
    r = run(under_node(WORDSIFT, {outside, "/q"}), options);
    EXPECT_EQ(r.out, crlf("Cannot open input file " + outside + "\n"));
    EXPECT_EQ(r.exit_code, 3);
  }
}

// node passes arguments on as text: a name that is not UTF-8 would reach
// the program changed (U+FFFD for the byte), and could name another file.
// tools/wasi-run refuses it instead; the name it would have become, typed
// as such, is passed on.
TEST(wasi_programs, name_that_is_not_utf8_is_refused_rather_than_changed) {
  temp_dir dir;
  run_options options;
  options.cwd = dir.path();
  const std::string latin1 = "caf\xE9.txt", replaced = "caf\xEF\xBF\xBD.txt";
  dir.write(latin1, "latin1\n");
  dir.write(replaced, "replaced\n");
  auto r = run(under_node(WORDSIFT, {latin1, "/q"}), options);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "wasi-run: argument 1 is not UTF-8, which node cannot pass on as it is\n");
  EXPECT_EQ(r.exit_code, 2);
  r = run(under_node(WORDSIFT, {replaced, "/q"}), options);
  EXPECT_EQ(r.out, "replaced\r\n");
  EXPECT_EQ(r.exit_code, 1);
}

// WASI tells a program nothing of its own file: its path is word 0 as the
// host gave it, here as typed, relative to the current folder.
TEST(wasi_programs, program_path_is_word_0_as_given) {
  const std::filesystem::path program = ABCTALLY;
  run_options options;
  options.cwd = program.parent_path().string();
  auto r = run({LAUNCHER, program.filename().string()}, options);
  EXPECT_EQ(visible(r.err), visible(crlf(testing_support::abctally_usage_screen(program.filename().string()))));
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
