// The end-to-end cases of the three programs as one table of data, run
// against every system's build: on Linux directly, the Windows programs
// under wine, the DOS programs in DOSBox, the WebAssembly ones under node's
// WASI. Each case runs in a folder of its
// own holding its files, with standard input from a file; what the program
// writes is compared byte for byte.
//
// In the expected texts "{PROGRAM}" stands for the program's full path as
// the system reports it (its form differs by system, by design), and a
// keyword dump's "Compiled ..." line is compared by its form only.
//
// A case with a fault (a read or a write that fails part of the way) runs
// against the test-only variants of the programs that have the fault seam
// (platform/fault_seam.h), with the seam's variable set in its
// environment; where the runner has no such variants (the programs of a
// release, as unpacked) it is skipped, and says so.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace program_cases {

enum class program { rustik, abctally, wordsift };

// Systems, as a mask: where a case runs.
inline constexpr unsigned linux_system = 1, windows_system = 2, dos_system = 4, wasi_system = 8;
inline constexpr unsigned every_system = linux_system | windows_system | dos_system | wasi_system;

// What the fault seam makes fail: every read (of standard input or of a
// file), or the writes to standard output.
enum class fault { none, read, write };

struct program_case {
  // Left out of a case's initializer: empty, none, 0.
  std::string name{};
  program which{};
  std::vector<std::string> args{};                            // after the program's name
  std::vector<std::pair<std::string, std::string>> files{};  // made in the case's folder: name, content
  std::string input{};                                        // standard input
  std::string out{};                                          // standard output
  std::string err{};                                          // standard error
  int exit_code = 0;
  unsigned systems = every_system;
  // Standard error is checked where the system lets it be redirected.
  fault fails = fault::none;
  std::size_t fails_after = 0;  // the bytes that go through before it fails

  bool needs_fault_seam() const { return fails != fault::none; }
};

// The fault seam's variable that sets a fault of that kind.
std::string fault_variable(fault f);
// The variable and its value that set a case's fault ("NAME=bytes"), for
// the environment of the program that runs it; empty for no fault.
std::string fault_setting(const program_case& c);
// Why a runner skips a case with a fault when its programs have no fault
// seam.
inline constexpr const char* no_fault_seam =
    "a case with a fault needs the test-only programs with the fault seam, which this run has not";

const std::vector<program_case>& all();
// The cases whose systems include system.
std::vector<program_case> cases_on(unsigned system);

// An expected text with each "{PROGRAM}" replaced by the program's path.
std::string with_program_path(std::string text, std::string_view program_path);

// A case's test name: the program's and the case's, "rustik_worked_examples".
std::string test_name(const program_case& c);
// The name generator of INSTANTIATE_TEST_SUITE_P over the cases.
struct case_name {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return test_name(info.param);
  }
};
// Test output shows a case by its name alone (GoogleTest finds it by ADL).
void PrintTo(const program_case& c, std::ostream* out);

// abctally on a file of that name holding raw: what it must write.
program_case chart_case(std::string name, std::string file_name, std::string_view raw);

// The program's keyword dump line "Compiled HH:MM:SS / Mon DD YYYY" (CR LF
// ended) in out replaced by "Compiled {STAMP}\r\n", when it has that form.
std::string with_stamp_hidden(std::string out);

}  // namespace program_cases
