#include "output.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace platform {

text_output::text_output(int fd, std::size_t block_size)
    : fd_(fd), block_size_(block_size), buffer_(block_size) {}

void text_output::write(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
    if (lf == nullptr) {
      append_raw(p, end - p);
      return;
    }
    append_raw(p, lf - p);
    append_raw("\r\n", 2);
    p = lf + 1;
  }
}

void text_output::append_raw(const char* data, std::size_t size) {
  if (error_ != 0) return;
  while (size > 0) {
    // A full buffer is written as one block; so is a long run that starts
    // on an empty buffer, without copying it first.
    if (used_ == 0 && size >= block_size_) {
      std::size_t whole = size - size % block_size_;
      write_out(data, whole);
      data += whole;
      size -= whole;
      continue;
    }
    std::size_t room = block_size_ - used_;
    std::size_t take = size < room ? size : room;
    std::memcpy(buffer_.data() + used_, data, take);
    used_ += take;
    data += take;
    size -= take;
    if (used_ == block_size_) {
      used_ = 0;
      write_out(buffer_.data(), block_size_);
      if (error_ != 0) return;
    }
  }
}

bool text_output::flush() {
  if (used_ > 0 && error_ == 0) write_out(buffer_.data(), used_);
  used_ = 0;
  return error_ == 0;
}

void text_output::write_out(const char* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd waiting{fd_, POLLOUT, 0};
      ::poll(&waiting, 1, -1);
    } else {
      error_ = n < 0 ? errno : EIO;
    }
  }
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace platform
