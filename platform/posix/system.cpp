// The system primitives on POSIX systems (Linux): descriptors, errno and
// its strerror text, /proc/self/exe.

// The 64-bit forms of the file and time calls on 32-bit systems (i386,
// armhf), where the plain ones have a 32-bit off_t and time_t: open and
// fstat would fail with EOVERFLOW on a file of 2 GiB or more, and the clock
// would end in 2038. Before every header, which read them.
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64

#include "system.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::system {
namespace {

int fd_of(handle h) { return static_cast<int>(h); }

// A descriptor left non-blocking by whoever shared it is waited on, not
// taken for a failure.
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
    return {0, error_code(n < 0 ? errno : EIO)};
  }
}

bool input_waiting(handle h) {
  pollfd probe{fd_of(h), POLLIN, 0};
  return ::poll(&probe, 1, 0) != 0;
}

bool never_waits(handle h) {
  struct stat info;
  return ::fstat(fd_of(h), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_terminal(handle h) { return ::isatty(fd_of(h)) == 1; }

bool interprets_escapes(handle h) { return is_terminal(h); }

bool takes_c1_controls(handle h) { return is_terminal(h); }

bool same_destination(handle a, handle b) {
  struct stat first, second;
  return ::fstat(fd_of(a), &first) == 0 && ::fstat(fd_of(b), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool reads_own_output(handle input, handle output) {
  struct stat in, out;
  if (::fstat(fd_of(input), &in) != 0 || ::fstat(fd_of(output), &out) != 0 || !S_ISREG(in.st_mode) ||
      !S_ISREG(out.st_mode) || in.st_dev != out.st_dev || in.st_ino != out.st_ino)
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

// A closed pipe ends the program the system's default way (SIGPIPE), even
// when the parent started us with that signal ignored or blocked.
std::span<const char* const> start(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
  // Word 0 is always there, if empty when the caller gave none.
  static const char* const unnamed[] = {""};
  if (argc < 1 || argv == nullptr) return unnamed;
  return {const_cast<const char* const*>(argv), static_cast<std::size_t>(argc)};
}

namespace {

bool same_file(const char* a, const char* b) {
  struct stat first, second;
  return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The program's path made from the folder it was started in and argv0, when
// argv0 names a path (holds a '/') that is the running program: what the
// kernel cannot give for a path longer than PATH_MAX, which glibc's getcwd
// can (it walks up the folders then).
std::optional<std::string> path_from_start(const char* argv0) {
  if (argv0 == nullptr || std::strchr(argv0, '/') == nullptr || !same_file(argv0, "/proc/self/exe")) return std::nullopt;
  std::string_view name(argv0);
  if (name.front() == '/') return std::string(name);
  char* folder = ::getcwd(nullptr, 0);
  if (folder == nullptr) return std::nullopt;
  std::string path(folder);
  std::free(folder);
  while (name.starts_with("./")) name.remove_prefix(2);
  return path.append("/").append(name);
}

}  // namespace

// The kernel gives the link's path only up to PATH_MAX (ENAMETOOLONG past
// it); a longer one is made from where the program was started.
std::string program_path(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof path) return std::string(path, static_cast<std::size_t>(n));
  if (n < 0 && errno == ENAMETOOLONG)
    if (std::optional<std::string> started = path_from_start(argv0)) return *started;
  return argv0 ? std::string(argv0) : std::string();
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
