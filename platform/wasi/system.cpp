// The system primitives on WASI (preview 1), as a WebAssembly host such as
// node or a web page offers them: descriptors 0 to 2 for the standard
// streams, files opened under the folders the host has preopened (wasi-libc
// resolves a relative path against the one for the current folder), errno
// and its strerror text. What WASI has not, and how its place is taken:
// - no signals: a reader gone away (EPIPE) ends the program here, quietly,
//   with the code a shell reports for a program that SIGPIPE has ended;
// - no path of the running program: it is word 0 as the host gives it;
// - one processor and no threads.
#include "system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::system {
namespace {

int fd_of(handle h) { return static_cast<int>(h); }

// 128 + SIGPIPE: what scripts see on Linux for `program | head -1`.
constexpr int exit_closed_pipe = 141;

// A descriptor left non-blocking by whoever shared it (a host's pipe) is
// waited on, not taken for a failure: through poll_oneoff where the host
// offers it for a descriptor, else the call is simply made again.
void wait_for(int fd, short event) {
  pollfd waiting{fd, event, 0};
  ::poll(&waiting, 1, -1);
}

}  // namespace

handle standard_handle(standard_stream which) {
  switch (which) {
    case standard_stream::input: return STDIN_FILENO;
    case standard_stream::output: return STDOUT_FILENO;
    case standard_stream::error: return STDERR_FILENO;
  }
  return no_handle;
}

transfer read(handle h, char* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_of(h), data, size);
    if (n >= 0) return {static_cast<std::size_t>(n), {}};
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      wait_for(fd_of(h), POLLIN);
      continue;
    }
    return {0, error_code(errno)};
  }
}

transfer write(handle h, const char* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::write(fd_of(h), data, size);
    if (n > 0) return {static_cast<std::size_t>(n), {}};
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      wait_for(fd_of(h), POLLOUT);
      continue;
    }
    if (n < 0 && errno == EPIPE) std::_Exit(exit_closed_pipe);
    return {0, error_code(n < 0 ? errno : EIO)};
  }
}

// poll_oneoff with a zero timeout; a host that cannot tell (or fails)
// counts as one whose read may wait.
bool input_waiting(handle h) {
  pollfd probe{fd_of(h), POLLIN, 0};
  return ::poll(&probe, 1, 0) > 0;
}

bool never_waits(handle h) {
  struct stat info;
  return ::fstat(fd_of(h), &info) == 0 && S_ISREG(info.st_mode);
}

// A host's terminal is a character device (isatty checks the file type and
// that the descriptor cannot seek).
bool is_terminal(handle h) { return ::isatty(fd_of(h)) == 1; }

bool interprets_escapes(handle h) { return is_terminal(h); }

// A program has one terminal at most, the host's (WASI has no /dev/tty to
// name another); files and pipes are known by their device and inode, where
// the host gives them (not every host numbers them: 0 is none).
bool same_destination(handle a, handle b) {
  if (is_terminal(a) && is_terminal(b)) return true;
  struct stat first, second;
  return ::fstat(fd_of(a), &first) == 0 && ::fstat(fd_of(b), &second) == 0 && first.st_ino != 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// As on POSIX, where the host numbers its files (0 is none): only a
// terminal's bytes are the host's to interpret.
bool takes_c1_controls(handle h) { return is_terminal(h); }

bool reads_own_output(handle input, handle output) {
  struct stat in, out;
  if (::fstat(fd_of(input), &in) != 0 || ::fstat(fd_of(output), &out) != 0 || !S_ISREG(in.st_mode) ||
      !S_ISREG(out.st_mode) || in.st_ino == 0 || in.st_dev != out.st_dev || in.st_ino != out.st_ino)
    return false;
  const off_t read_at = ::lseek(fd_of(input), 0, SEEK_CUR);
  if (read_at < 0 || read_at >= in.st_size) return false;  // nothing left to read
  const int flags = ::fcntl(fd_of(output), F_GETFL);
  if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) return false;
  const off_t write_at = ::lseek(fd_of(output), 0, SEEK_CUR);
  return (flags & O_APPEND) != 0 || (write_at >= 0 && (write_at <= read_at || write_at >= in.st_size));
}

handle open_for_reading(const char* path, error_code& error) {
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) {
    error = error_code(errno);
    return no_handle;
  }
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    error = error_code(EISDIR);
    return no_handle;
  }
  error = {};
  return fd;
}

void close(handle h) { ::close(fd_of(h)); }

std::string error_text(error_code error) { return std::strerror(error.number()); }

const error_code read_fault(EIO);
const error_code write_fault(EIO);

// Nothing to ready: no signals to set. Word 0 is always there, if empty
// when the host gave none.
std::span<const char* const> start(int argc, char** argv) {
  static const char* const unnamed[] = {""};
  if (argc < 1 || argv == nullptr) return unnamed;
  return {const_cast<const char* const*>(argv), static_cast<std::size_t>(argc)};
}

std::string program_path(const char* argv0) { return argv0 ? std::string(argv0) : std::string(); }

std::uint64_t milliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

void end_process(int code) { std::_Exit(code); }

}  // namespace platform::system
