// The fault seam walked over every byte, as SQLite's tests walk their
// countdown over every call: the programs with the seam, their reads or
// their writes failing after each count in turn. Whatever the count, what
// was written stays written, byte for byte, one line tells of the failure,
// and the exit code says failure. The table holds one such case of each
// kind for every system; this is the walk, on Linux, and the one case the
// table cannot hold: two streams into one file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "program_cases.h"
#include "run.h"

namespace {

using program_cases::fault;
using testing_support::crlf;
using testing_support::repeated;
using testing_support::run;
using testing_support::run_options;
using testing_support::temp_dir;
using testing_support::visible;

run_options failing(fault f, std::size_t after, const std::string& input = "") {
  run_options options;
  options.input = input;
  options.env = {program_cases::fault_variable(f) + "=" + std::to_string(after)};
  return options;
}

// rustik's writes: the translation up to the count, and the line.
TEST(fault_walk, rustik_writes_keep_every_byte_before_the_failure) {
  const std::string input = repeated("it is nothing, or something\n", 4);
  const std::string translated = run({RUSTIK}, failing(fault::none, 0, input)).out;
  ASSERT_FALSE(translated.empty());
  for (std::size_t after = 0; after < translated.size(); ++after) {
    auto r = run({RUSTIK_FAULTS}, failing(fault::write, after, input));
    ASSERT_EQ(visible(r.out), visible(translated.substr(0, after))) << after;
    ASSERT_EQ(r.err, "rustik: write error on standard output: Input/output error\r\n") << after;
    ASSERT_EQ(r.exit_code, 3) << after;
  }
}

// rustik's reads: the input cut at the count is translated as if it ended
// there.
TEST(fault_walk, rustik_reads_translate_what_came_before_the_failure) {
  const std::string input = "It isn't nothing, just a toy.\nSINGING in the RAIN\n";
  for (std::size_t after = 0; after < input.size(); ++after) {
    auto r = run({RUSTIK_FAULTS}, failing(fault::read, after, input));
    ASSERT_EQ(visible(r.out), visible(run({RUSTIK}, failing(fault::none, 0, input.substr(0, after))).out)) << after;
    ASSERT_EQ(r.err, "rustik: read error on standard input: Input/output error\r\n") << after;
    ASSERT_EQ(r.exit_code, 3) << after;
  }
}

// wordsift's and abctally's writes, on a file.
TEST(fault_walk, wordsift_and_abctally_writes_keep_every_byte_before_the_failure) {
  temp_dir dir;
  const std::string file = dir.write("f", "The quick brown foxes jumped over the lazy dogs.\n");
  struct program {
    std::string shipped, with_seam;
    std::vector<std::string> args;
    std::string line;
    int finished, failure;  // the exit codes: of the whole run, and of a failed one
  };
  const program programs[] = {
      {WORDSIFT, WORDSIFT_FAULTS, {file, "4"}, "wordsift: write error on standard output: Input/output error\r\n", 1, 3},
      {ABCTALLY, ABCTALLY_FAULTS, {file}, "abctally: write error on standard output: Input/output error\r\n", 0, 1},
  };
  for (const program& p : programs) {
    std::vector<std::string> shipped = {p.shipped}, with_seam = {p.with_seam};
    shipped.insert(shipped.end(), p.args.begin(), p.args.end());
    with_seam.insert(with_seam.end(), p.args.begin(), p.args.end());
    const auto whole = run(shipped);
    ASSERT_EQ(whole.exit_code, p.finished) << p.shipped;
    // The line starts below what stands unfinished on standard error (the
    // indicator's steps).
    const std::string err = whole.err + (whole.err.empty() || whole.err.back() == '\n' ? "" : "\r\n") + p.line;
    for (std::size_t after = 0; after < whole.out.size(); ++after) {
      auto r = run(with_seam, failing(fault::write, after));
      ASSERT_EQ(visible(r.out), visible(whole.out.substr(0, after))) << p.shipped << " " << after;
      ASSERT_EQ(visible(r.err), visible(err)) << p.shipped << " " << after;
      ASSERT_EQ(r.exit_code, p.failure) << p.shipped << " " << after;
    }
  }
}

// A file cut into parts of 64 bytes on three threads: a read that fails at
// any byte, and a write at any count, leave what one thread leaves, byte
// for byte, whichever part the thread reading that byte was working on.
TEST(fault_walk, across_parts_as_on_one_thread) {
  temp_dir dir;
  std::string text = repeated("It was nothing; singing.\r\nA longer word, a king's! ", 8);
  text.insert(200, std::string(254, 'w'));
  text.insert(90, std::string(300, 'v'));
  text.insert(700, 1, '\x1A');  // read by the threads behind it, never reported
  const std::string file = dir.write("f", text);
  const std::string in_parts = "DOSTEXT_PART_SIZE=64";
  struct program {
    std::vector<std::string> argv;
    bool from_input;
  };
  const program programs[] = {{{RUSTIK_FAULTS}, true}, {{WORDSIFT_FAULTS, file, "3"}, false}, {{ABCTALLY_FAULTS, file}, false}};
  for (const program& p : programs) {
    auto at = [&](fault f, std::size_t after, const std::string& threads) {
      run_options options = failing(f, after);
      if (p.from_input) options.stdin_path = file;
      options.env.push_back(in_parts);
      options.env.push_back("DOSTEXT_THREADS=" + threads);
      return run(p.argv, options);
    };
    const std::size_t written = at(fault::none, 0, "1").out.size();
    for (auto [f, end] : {std::pair{fault::read, text.size()}, {fault::write, written}}) {
      for (std::size_t after = 0; after <= end; after += after % 64 < 3 || after % 64 > 61 ? 1 : 5) {
        const auto one = at(f, after, "1"), three = at(f, after, "3");
        ASSERT_EQ(visible(three.out), visible(one.out)) << p.argv[0] << " " << after;
        ASSERT_EQ(visible(three.err), visible(one.err)) << p.argv[0] << " " << after;
        ASSERT_EQ(three.exit_code, one.exit_code) << p.argv[0] << " " << after;
      }
    }
  }
}

// Standard output and error into one file: the progress message stands
// unfinished there, and the error line starts below it.
TEST(fault_lines, abctally_error_line_below_the_progress_message_in_one_file) {
  temp_dir dir;
  run_options options = failing(fault::read, 2500);
  options.cwd = dir.path();
  dir.write("f", std::string(5000, 'a'));
  auto r = run({"/bin/sh", "-c", std::string(ABCTALLY_FAULTS) + " f > log 2>&1"}, options);
  EXPECT_EQ(r.exit_code, 1);
  std::ifstream log(dir.path() + "/log", std::ios::binary);
  const std::string combined((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(visible(combined),
            visible("|/Reading file, please wait....\r\nabctally: error reading f: Input/output error\r\n"));
}

}  // namespace

// Standard input shared with the next program of a shell group: a split's
// reads are positional, so its end puts the descriptor's reads where one
// reader's would stand, at the end (or behind the block that holds the
// Ctrl-Z that ended the text, which the next reader gets in part).
TEST(fault_lines, rustik_in_parts_leaves_standard_input_read_to_its_end) {
  temp_dir dir;
  dir.write("f", repeated("walking and talking\n", 2000));
  run_options options;
  options.cwd = dir.path();
  options.env = {"DOSTEXT_PART_SIZE=4096", "DOSTEXT_THREADS=3"};
  std::string group = "(";
  group += RUSTIK_FAULTS;
  group += " > out; cat) < f";
  auto r = run({"/bin/sh", "-c", group}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.size(), 0u) << "cat read again what rustik had read";
  std::ifstream out(dir.path() + "/out", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(out)), {}),
            crlf(repeated("moseyin' an' talkin'\n", 2000)));
}
