// What a DOS program got from its runtime besides streams: its command line
// and its own path, a clock, and the habit of reporting a failure in one line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "system.h"

namespace platform {

// Readies the process as the programs expect it (a closed pipe ends them
// quietly) and gives their command line: the words they work on, word 0
// the program as it was started.
inline std::span<const char* const> start(int argc, char** argv) { return system::start(argc, argv); }

// The full path of the running program as the system reports it; argv0
// when the system cannot tell.
inline std::string program_path(const char* argv0) { return system::program_path(argv0); }

// Milliseconds from any start; never goes back.
inline std::uint64_t milliseconds() { return system::milliseconds(); }

// Writes "<program>: <what>: <the system's words for error>" as one line on
// standard error (CR LF, like every text stream here). Errors of that write
// are ignored: there is nowhere left to report them.
void report_failure(std::string_view program, std::string_view what, int error);

}  // namespace platform
