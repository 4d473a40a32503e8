// Runs a built program the way a user's shell would, with its standard
// streams wired to pipes or files, and collects what it wrote and how it ended
// (POSIX: fork and exec). The helpers every test uses come along with it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "text.h"

namespace testing_support {

struct run_options {
  std::string input;                       // fed to standard input through a pipe
  int stdin_fd = -1;                       // or this descriptor as standard input
  std::optional<std::string> stdin_path;   // or this file (a directory, a FIFO, ...)
  std::optional<std::string> stdout_path;  // standard output to this file instead of a pipe
  bool close_stdout = false;
  bool close_stderr = false;
  // Close our end of the pipe after this many bytes; at 0 the program
  // starts with a pipe that nobody reads.
  std::size_t stdout_limit = std::string::npos;
  std::string cwd;
  std::vector<std::string> env;  // extra NAME=value entries
  // Without a controlling terminal (a new session), so that a developer's
  // terminal is never touched by the programs under test.
  bool new_session = true;
  int user = -1;  // run as this uid (and gid), when we are root
};

struct run_result {
  std::string out;
  std::string err;
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it
  long peak_kib = 0;   // largest resident set, KiB
};

run_result run(const std::vector<std::string>& argv, const run_options& options = {});

}  // namespace testing_support
