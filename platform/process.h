// The process around the streams: the command line and the program's own
// path, a clock, and a program's way of reporting a failure in one line.
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "system.h"

namespace platform {

class text_output;

// Ends the program for want of memory: one line on standard error, "Not
// enough memory for this program." (DOS's words, on every system), and
// failure_code. What was written stands; what was still buffered is lost.
[[noreturn]] void out_of_memory(int failure_code);

template <int failure_code>
void out_of_memory() {
  out_of_memory(failure_code);
}

// Readies the process as the programs expect it (a closed pipe ends them
// quietly; an allocation that fails ends them with one line and
// failure_code, whatever allocated) and gives their command line: the
// words they work on, word 0 the program as it was started.
template <int failure_code>
std::span<const char* const> start(int argc, char** argv) {
  std::set_new_handler(&out_of_memory<failure_code>);
  return system::start(argc, argv);
}

// The full path of the running program as the system reports it; argv0
// when the system cannot tell.
inline std::string program_path(const char* argv0) { return system::program_path(argv0); }

// Milliseconds from any start; never goes back.
inline std::uint64_t milliseconds() { return system::milliseconds(); }

// A program's name and the exit code with which it fails, so that each of
// its failures is reported the same way: "<name>: <what>: <the system's
// words for the error>" as one line on standard error (CR LF, like every
// text stream here). Errors of that write are ignored: there is nowhere
// left to report them.
class program {
 public:
  constexpr program(std::string_view name, int failure_code) : name_(name), failure_code_(failure_code) {}

  // Reports the failure; gives the failure code.
  int fail(std::string_view what, system::error_code error) const;
  // The same for a failure that is no system error: "<name>: <what>".
  int fail(std::string_view what) const;
  // code once everything written to standard output (out) has reached it;
  // else the write error reported, and the failure code.
  int finish(text_output& out, int code) const;

 private:
  std::string_view name_;
  int failure_code_;
};

}  // namespace platform
