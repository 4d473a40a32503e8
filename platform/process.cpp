#include "process.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace platform {

std::string program_path(const char* argv0) {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof path) return std::string(path, static_cast<std::size_t>(n));
  return argv0 ? std::string(argv0) : std::string();
}

void report_failure(std::string_view program, std::string_view what, int err) {
  std::string line;
  line.append(program).append(": ").append(what).append(": ").append(std::strerror(err)).append("\r\n");
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void default_broken_pipe() { std::signal(SIGPIPE, SIG_DFL); }

}  // namespace platform
