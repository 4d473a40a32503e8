// A program whose output goes into the regular file it reads, where the
// reading would come to what it wrote (appended, or written from where the
// reading starts), refuses before it reads, in one line on standard error,
// and leaves the file as it was; without the refusal each of these grew
// until the disk was full (here: until the shell's file size limit). The
// cases and their check, for every system whose programs bash starts.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "run.h"
#include "temp_dir.h"
#include "text.h"

namespace testing_support {

// The three programs as bash starts them: a path, or a launcher and a path.
struct shell_programs {
  std::string rustik, wordsift, abctally;
};

inline void expect_output_into_own_input_refused(const shell_programs& p) {
  const std::string text = repeated("hello world again\n", 2000);
  const struct {
    std::string command, err;
    int exit_code;
  } cases[] = {
      {p.wordsift + " f /Q 1 >> f", "wordsift: f: input file is output file\r\n", 3},
      {p.rustik + " < f >> f", "rustik: input file is output file\r\n", 3},
      {p.rustik + " < f 1<> f", "rustik: input file is output file\r\n", 3},
      {p.abctally + " f >> f", "abctally: f: input file is output file\r\n", 1},
      {p.wordsift + " f 1<> f", "wordsift: f: input file is output file\r\n", 3},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    dir.write("f", text);
    run_options here;
    here.cwd = dir.path();
    auto r = run({"/bin/bash", "-c", "ulimit -f 4096; " + c.command}, here);
    EXPECT_EQ(visible(r.err), visible(c.err)) << c.command;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.command;
    std::ifstream left(dir.path() + "/f", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(left), {}), text) << c.command;
  }
}

}  // namespace testing_support
