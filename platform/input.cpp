// Block reads with EINTR retried; text-mode filtering done on the block, so
// that callers see byte-at-a-time semantics at block-at-a-time cost.
#include "input.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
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
  if (n > 0) return {std::span<const char>(block_.data(), static_cast<std::size_t>(n)), read_status::data};
  finished_ = true;
  done_ = n == 0 ? read_result{} : read_result{{}, read_status::error, errno};
  return done_;
}

text_input::text_input(int fd, std::size_t block_size) : fd_(fd), block_(block_size) {}

read_result text_input::next() {
  while (!finished_) {
    if (saw_end_of_text_) {
      finished_ = true;
      break;
    }
    ssize_t n = read_block(fd_, block_);
    if (n <= 0) {
      finished_ = true;
      if (n < 0) done_ = {{}, read_status::error, errno};
      break;
    }
    std::size_t size = static_cast<std::size_t>(n);
    if (const void* eot = std::memchr(block_.data(), end_of_text, size)) {
      size = static_cast<const char*>(eot) - block_.data();
      saw_end_of_text_ = true;
    }
    size = drop_carriage_returns(std::span<char>(block_.data(), size));
    // A block of nothing but carriage returns is no end of the text.
    if (size > 0) return {std::span<const char>(block_.data(), size), read_status::data};
  }
  return done_;
}

}  // namespace platform
