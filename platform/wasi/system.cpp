// The system primitives of WASI (preview 1), as a WebAssembly host such as
// node or a web page offers them, where they differ from POSIX's: files
// are opened under the folders the host has preopened (wasi-libc resolves
// a relative path against the one for the current folder); what the two
// share (descriptors 0 to 2 for the standard streams, errno and its
// strerror text, ...) is unix/system.cpp. What WASI has not, and how its
// place is taken:
// - no signals: a reader gone away (EPIPE) ends the program here, quietly,
//   with the code a shell reports for a program that SIGPIPE has ended;
// - no path of the running program: it is word 0 as the host gives it;
// - one processor and no threads.
#include "system.h"

#include <cstdlib>
#include <poll.h>

#include "unix.h"

namespace platform::system {
namespace {

// 128 + SIGPIPE: what scripts see on Linux for `program | head -1`.
constexpr int exit_closed_pipe = 141;

}  // namespace

void reader_gone() { std::_Exit(exit_closed_pipe); }

// Not every host numbers its files: 0 is none.
bool inode_known(std::uint64_t inode) { return inode != 0; }

// A program has one terminal at most, the host's (WASI has no /dev/tty to
// name another).
bool terminals_are_one() { return true; }

// poll_oneoff with a zero timeout; a host that cannot tell (or fails)
// counts as one whose read may wait.
bool input_waiting(handle h) {
  pollfd probe{static_cast<int>(h), POLLIN, 0};
  return ::poll(&probe, 1, 0) > 0;
}

// Nothing to ready: no signals to set.
std::span<const char* const> start(int argc, char** argv) { return command_words(argc, argv); }

std::string program_path(const char* argv0) { return argv0 ? std::string(argv0) : std::string(); }

}  // namespace platform::system
