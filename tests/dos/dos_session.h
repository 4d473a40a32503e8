// The DOSBox tests' runner: every step of every test in one start of
// DOSBox. A generated batch file runs each step in a folder of its own: its
// commands (typically a program with its standard input from a file and its
// standard output to a file), an IF ERRORLEVEL ladder that writes the exit
// code to files, and DOSTEST SCREEN (dos_test_tool.cpp), which copies the
// text screen and the cursor to a file. DOSBox's shell cannot redirect
// standard error: what goes there is checked on the screen instead, which
// a step clears first.
//
//   DOSTEXT_DOS_PROGRAMS=DIR  the folder of RUSTIK.EXE, ABCTALLY.EXE and
//                             WORDSIFT.EXE (in any letter case)
//   DOSTEXT_DOS_TOOLS=DIR     the folder of DOSTEST.EXE
//   DOSTEXT_DOS_FAULT_PROGRAMS=DIR  optional: the folder of the three
//                             programs with the fault seam, which the
//                             table's cases with a fault run (from C:\FAULTS);
//                             without it those cases are skipped
//   DOSTEXT_DOS_KEEP=DIR      optional: the drive, its batch file and what
//                             every step left behind are made in DIR
//                             (emptied first) and kept there
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dos_screen.h"
#include "program_cases.h"
#include "temp_dir.h"

namespace dos_tests {

using program_cases::program;
using program_cases::program_case;

// One step of the batch: files to make in its folder and the commands to
// run there; what it left behind once DOSBox has run.
struct step {
  std::string folder;  // under C:\T
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> commands;
  std::vector<std::string> environment;  // NAME=value, set for the commands and unset after them
  std::string command_line;  // the program's command line, for messages
  std::string problem;       // why DOS cannot run the step as it stands

  std::string out;        // _STDOUT.TXT
  int exit_code = -1;     // -1 when none was recorded, -2 for one of 10 to 254
  screen shown;           // after the step
  bool ran = false;
};

step new_step(std::string folder, std::vector<std::pair<std::string, std::string>> files,
              std::vector<std::string> commands);

// The program's path as DOS reports it to the program: C:\RUSTIK.EXE, or
// for its variant with the fault seam C:\FAULTS\RUSTIK.EXE.
std::string program_path(program which, bool with_fault_seam = false);
// The test tool's: C:\DOSTEST.EXE.
std::string test_tool();

// The command line that runs the program in s's folder, with its arguments
// as DOSBox's shell passes them on (noted in s.command_line), standard
// input from _STDIN.TXT, and with redirect_output standard output to
// _STDOUT.TXT. An argument the shell would take for its own sets s.problem.
std::string program_command(step& s, program which, const std::vector<std::string>& args, bool redirect_output,
                            bool with_fault_seam = false);

// The steps of the tests beside the table's, each made by its test's file.
std::vector<step> screen_steps();  // dos_screen_test.cpp
std::vector<step> start_steps();   // dos_start_test.cpp
std::vector<step> example_steps(); // dos_examples_test.cpp

class dos_session {
 public:
  // Every step, run in one start of DOSBox the first time it is asked for.
  static dos_session& get();

  // What a step left behind; one that never ran (ran is false) when the
  // session could not be prepared.
  const step& result(const std::string& folder) const;
  const std::vector<step>& steps() const { return steps_; }
  // The folder a case of the table ran in.
  std::string folder_of(const program_case& c) const;
  // Empty when every step could be run.
  const std::string& problem() const { return problem_; }
  // Whether the programs with the fault seam are there (DOSTEXT_DOS_FAULT_PROGRAMS).
  bool has_fault_programs() const { return has_fault_programs_; }
  // The host's folder that DOS has as its drive C:.
  std::filesystem::path drive() const { return std::filesystem::path(root_) / "C"; }
  // How long the one start of DOSBox took.
  double seconds() const { return seconds_; }

 private:
  void add(step s);
  void prepare();
  bool copy_images();
  void run_dosbox();
  void collect(step& s);

  testing_support::temp_dir dir_;
  std::string root_;  // where the drive is made: dir_, or DOSTEXT_DOS_KEEP
  std::vector<step> steps_;
  std::map<std::string, std::size_t> index_;
  std::map<std::string, std::string> table_folders_;
  std::string problem_;
  bool has_fault_programs_ = false;
  double seconds_ = 0;
};

}  // namespace dos_tests
