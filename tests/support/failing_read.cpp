// A stand-in for read(2), preloaded (LD_PRELOAD) into a program under test
// so that its input fails part of the way through, as a failing disk does:
// once DOSTEXT_FAIL_READ_AFTER bytes have been read in all, the read that
// would go past them returns what is left before the limit, and every read
// after it fails with EIO. Without the variable, reads are left alone.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using read_function = ssize_t (*)(int, void*, size_t);

long long limit() {
  const char* value = std::getenv("DOSTEXT_FAIL_READ_AFTER");
  return value ? std::atoll(value) : -1;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real_read = reinterpret_cast<read_function>(dlsym(RTLD_NEXT, "read"));
  static const long long fail_after = limit();
  static long long delivered = 0;
  if (fail_after < 0) return real_read(fd, buffer, count);
  if (delivered >= fail_after) {
    errno = EIO;
    return -1;
  }
  if (static_cast<long long>(count) > fail_after - delivered) count = static_cast<size_t>(fail_after - delivered);
  ssize_t n = real_read(fd, buffer, count);
  if (n > 0) delivered += n;
  return n;
}
