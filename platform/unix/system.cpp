// The system primitives that POSIX (Linux) and WASI share, both being
// POSIX-like: descriptors, fstat, errno and its strerror text, the clock
// and the environment. What differs (signals, the program's own path, the
// few answers of unix.h) is in posix/ and wasi/.

// The 64-bit forms of the file and time calls on 32-bit systems (i386,
// armhf), where the plain ones have a 32-bit off_t and time_t: open and
// fstat would fail with EOVERFLOW on a file of 2 GiB or more, and the clock
// would end in 2038. Before every header, which read them. (WASI's off_t
// and time_t are 64-bit already.)
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64

#include "system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "unix.h"

namespace platform::system {
namespace {

int fd_of(handle h) { return static_cast<int>(h); }

// A descriptor left non-blocking by whoever shared it (a host's pipe under
// WASI) is waited on, not taken for a failure: under WASI through
// poll_oneoff where the host offers it for a descriptor, else the call is
// simply made again.
void wait_for(int fd, short event) {
  pollfd waiting{fd, event, 0};
  ::poll(&waiting, 1, -1);
}

// One file, known by its device and inode, where the system numbers it.
bool same_file(const struct stat& a, const struct stat& b) {
  return inode_known(a.st_ino) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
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
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_for(fd_of(h), POLLOUT);
      continue;
    }
    if (n < 0 && errno == EPIPE) reader_gone();
    return {0, error_code(n < 0 ? errno : EIO)};
  }
}

bool never_waits(handle h) {
  struct stat info;
  return ::fstat(fd_of(h), &info) == 0 && S_ISREG(info.st_mode);
}

// A WASI host's terminal is a character device (wasi-libc's isatty checks
// the file type and that the descriptor cannot seek).
bool is_terminal(handle h) { return ::isatty(fd_of(h)) == 1; }

bool interprets_escapes(handle h) { return is_terminal(h); }

// Only a terminal's bytes are the terminal's to interpret.
bool takes_c1_controls(handle h) { return is_terminal(h); }

bool same_destination(handle a, handle b) {
  if (terminals_are_one() && is_terminal(a) && is_terminal(b)) return true;
  struct stat first, second;
  return ::fstat(fd_of(a), &first) == 0 && ::fstat(fd_of(b), &second) == 0 && same_file(first, second);
}

bool reads_own_output(handle input, handle output) {
  struct stat in, out;
  if (::fstat(fd_of(input), &in) != 0 || ::fstat(fd_of(output), &out) != 0 || !S_ISREG(in.st_mode) ||
      !S_ISREG(out.st_mode) || !same_file(in, out))
    return false;
  const off_t read_at = ::lseek(fd_of(input), 0, SEEK_CUR);
  if (read_at < 0 || read_at >= in.st_size) return false;  // nothing left to read
  // A descriptor open for reading alone writes nothing: with standard
  // output closed, the file opened for reading takes its number.
  const int flags = ::fcntl(fd_of(output), F_GETFL);
  if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) return false;
  const off_t write_at = ::lseek(fd_of(output), 0, SEEK_CUR);
  return (flags & O_APPEND) != 0 || (write_at >= 0 && (write_at <= read_at || write_at >= in.st_size));
}

// O_CLOEXEC is 0 under WASI, which starts no other program.
handle open_for_reading(const char* path, error_code& error) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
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

std::span<const char* const> command_words(int argc, char** argv) {
  static const char* const unnamed[] = {""};
  if (argc < 1 || argv == nullptr) return unnamed;
  return {const_cast<const char* const*>(argv), static_cast<std::size_t>(argc)};
}

void end_process(int code) { std::_Exit(code); }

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

}  // namespace platform::system
