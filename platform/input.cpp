// Block reads with EINTR retried; text-mode filtering done on the block, so
// that callers see byte-at-a-time semantics at block-at-a-time cost.
#include "input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// One read(2) into the block: bytes read (0 at end), or -1 with errno set.
// A non-blocking descriptor is waited on rather than reported as failing.
ssize_t read_block(int fd, std::span<char> block) {
  for (;;) {
    ssize_t n = ::read(fd, block.data(), block.size());
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd waiting{fd, POLLIN, 0};
      ::poll(&waiting, 1, -1);
      continue;
    }
    return -1;
  }
}

}  // namespace

bool input_ready(int fd) {
  pollfd probe{fd, POLLIN, 0};
  return ::poll(&probe, 1, 0) != 0;
}

std::size_t drop_carriage_returns(std::span<char> text) {
  char* const begin = text.data();
  char* const end = begin + text.size();
  char* cr = static_cast<char*>(std::memchr(begin, '\r', text.size()));
  if (cr == nullptr) return text.size();
  char* out = cr;
  const char* in = cr + 1;
  while (in < end) {
    const char* next = static_cast<const char*>(std::memchr(in, '\r', end - in));
    const char* stop = next ? next : end;
    std::memmove(out, in, stop - in);
    out += stop - in;
    in = stop + 1;
  }
  return out - begin;
}

binary_input::binary_input(int fd, std::size_t block_size) : fd_(fd), block_(block_size) {}

read_result binary_input::next() {
  if (finished_) return done_;
  ssize_t n = read_block(fd_, block_);
  if (n > 0) return {std::span<char>(block_.data(), static_cast<std::size_t>(n)), read_status::data};
  finished_ = true;
  done_ = n == 0 ? read_result{} : read_result{{}, read_status::error, errno};
  return done_;
}

read_result text_input::next() {
  for (;;) {
    // Nothing behind a Ctrl-Z is read, not even from the descriptor.
    if (saw_end_of_text_) return {};
    read_result r = raw_.next();
    if (r.status != read_status::data) return r;
    std::size_t size = r.bytes.size();
    if (const void* eot = std::memchr(r.bytes.data(), end_of_text, size)) {
      size = static_cast<std::size_t>(static_cast<const char*>(eot) - r.bytes.data());
      saw_end_of_text_ = true;
    }
    size = drop_carriage_returns(r.bytes.first(size));
    // A block of nothing but carriage returns is no end of the text.
    if (size > 0) return {r.bytes.first(size), read_status::data};
  }
}

int open_for_reading(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

}  // namespace platform
