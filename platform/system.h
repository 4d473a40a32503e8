// The primitives a system supplies to the platform layer, and nothing more:
// platform/posix/, platform/windows/ and platform/dos/ each implement these
// for their system (the build picks one), and everything else in platform/
// (text mode, buffering, the write loop, error lines) is written once above
// them. Handles, error codes and their texts are the system's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform::system {

// A descriptor, a Windows HANDLE or a DOS handle.
using handle = std::intptr_t;
inline constexpr handle no_handle = -1;

enum class standard_stream { input, output, error };
handle standard_handle(standard_stream which);

// What one call moved: some bytes, or none and the system's error code.
// Reading, no bytes and no error is the end of the data.
struct transfer {
  std::size_t bytes = 0;
  int error = 0;
};

// Waits for and reads at least one byte, up to size; a call interrupted
// before it moved anything is made again.
transfer read(handle h, char* data, std::size_t size);

// Writes at least one byte or fails. A reader that has gone away (a closed
// pipe) ends the program the system's default way, without a word.
transfer write(handle h, const char* data, std::size_t size);

// True when a read of h would not wait.
bool input_waiting(handle h);

// True when h is a terminal (a console) rather than a file or a pipe.
bool is_terminal(handle h);

// Opens a file for reading, or says why it cannot; a directory cannot be.
handle open_for_reading(const char* path, int& error);
void close(handle h);

// The system's words for one of its error codes.
std::string error_text(int error);

// Readies the process as the programs expect it, and gives the command line
// as the words they work on, word 0 the program as it was started (always
// there, if empty).
std::span<const char* const> start(int argc, char** argv);

// The full path of the running program, as the system tells it (argv0 when
// it cannot tell).
std::string program_path(const char* argv0);

// A clock that only goes forward, in milliseconds from any start.
std::uint64_t milliseconds();

}  // namespace platform::system
