// What a DOS program got from its runtime besides streams: its own path, and
// the habit of reporting a failure in one line.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Absolute path of the running executable as the system reports it;
// argv0 when the system cannot tell.
std::string program_path(const char* argv0);

// Writes "<program>: <what>: <reason for err>" as one line on standard error
// (CR LF, like every text stream here). Errors of that write are ignored.
void report_failure(std::string_view program, std::string_view what, int err);

// Lets a closed pipe end the program the system's default way (SIGPIPE),
// even when the parent started us with that signal ignored.
void default_broken_pipe();

}  // namespace platform
