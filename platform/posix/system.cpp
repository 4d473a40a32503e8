// The system primitives of POSIX systems (Linux) that WASI has not:
// signals, /proc/self/exe, and its answers to the shared code's questions.
// What the two share (descriptors, errno and its strerror text, ...) is
// unix/system.cpp.

// The 64-bit forms of the file and time calls on 32-bit systems (i386,
// armhf), where the plain ones have a 32-bit off_t and time_t: stat would
// fail with EOVERFLOW on a file of 2 GiB or more. Before every header,
// which read them.
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64

#include "system.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "unix.h"

namespace platform::system {

// SIGPIPE, which start leaves to its default, has ended the program before
// the write returned.
void reader_gone() {}

bool inode_known(std::uint64_t) { return true; }

// Each terminal is a device of its own (/dev/pts/1 and /dev/pts/2 are two
// windows), known by its device and inode as a file is.
bool terminals_are_one() { return false; }

bool input_waiting(handle h) {
  pollfd probe{static_cast<int>(h), POLLIN, 0};
  return ::poll(&probe, 1, 0) != 0;
}

// A closed pipe ends the program the system's default way (SIGPIPE), even
// when the parent started us with that signal ignored or blocked.
std::span<const char* const> start(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
  return command_words(argc, argv);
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

}  // namespace platform::system
