// One file read by several threads at once on POSIX systems: pread, the
// file's size, and the processors the process may use (its affinity mask,
// and on Linux the quota of its cgroup, which a container's --cpus sets).

// The 64-bit file calls on 32-bit systems, as in system.cpp.
#define _FILE_OFFSET_BITS 64

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "system.h"

namespace platform::system {
namespace {

int fd_of(handle h) { return static_cast<int>(h); }

// A small text file's first line (a cgroup's files), or empty.
std::string first_line(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (file == nullptr) return {};
  char line[512] = {};
  const bool got = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  if (!got) return {};
  std::string text(line);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The processors that cgroup v2's cpu.max allows ("quota period", or "max"
// for no limit), rounded up; 0 for no limit or none found.
unsigned cgroup_processors() {
#ifdef __linux__
  // /proc/self/cgroup holds "0::/path" under cgroup v2.
  std::string own = first_line("/proc/self/cgroup");
  std::string folder = own.rfind("0::", 0) == 0 ? own.substr(3) : std::string();
  for (const std::string& path : {"/sys/fs/cgroup" + folder + "/cpu.max", std::string("/sys/fs/cgroup/cpu.max")}) {
    const std::string limit = first_line(path);
    unsigned long long quota = 0, period = 0;
    if (limit.empty()) continue;
    if (std::sscanf(limit.c_str(), "%llu %llu", &quota, &period) != 2 || quota == 0 || period == 0) return 0;
    return static_cast<unsigned>((quota + period - 1) / period);
  }
#endif
  return 0;
}

}  // namespace

std::optional<file_extent> regular_file_extent(handle h) {
  struct stat info;
  if (::fstat(fd_of(h), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const off_t at = ::lseek(fd_of(h), 0, SEEK_CUR);
  if (at < 0) return std::nullopt;
  return file_extent{static_cast<std::uint64_t>(at), static_cast<std::uint64_t>(info.st_size)};
}

transfer read_at(handle h, std::uint64_t offset, char* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::pread(fd_of(h), data, size, static_cast<off_t>(offset));
    if (n >= 0) return {static_cast<std::size_t>(n), {}};
    if (errno == EINTR) continue;
    return {0, error_code(errno)};
  }
}

void move_reads_to(handle h, std::uint64_t offset) {
  static_cast<void>(::lseek(fd_of(h), static_cast<off_t>(offset), SEEK_SET));
}

unsigned usable_processors() {
  unsigned count = 0;
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) count = static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
  if (count == 0) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    count = online > 0 ? static_cast<unsigned>(online) : 1;
  }
  const unsigned quota = cgroup_processors();
  if (quota > 0 && quota < count) count = quota;
  return count;
}

}  // namespace platform::system
