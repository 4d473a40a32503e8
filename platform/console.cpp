#include "console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

console console::open_terminal() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return console();
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return console();
  return console(fd);
}

console::console(int fd) : fd_(fd) {
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  }
}

console::console(console&& other) noexcept
    : fd_(other.fd_), columns_(other.columns_), rows_(other.rows_), cursor_(other.cursor_),
      wrap_pending_(other.wrap_pending_) {
  other.fd_ = -1;
}

console::~console() {
  if (fd_ >= 0) ::close(fd_);
}

void console::send(std::string_view sequence) {
  const char* p = sequence.data();
  std::size_t left = sequence.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the screen is gone; nothing else depends on it
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void console::set_video_mode(std::uint16_t ax) {
  if ((ax >> 8) == 0x00) clear_screen();
}

void console::clear_screen() {
  if (!active()) return;
  send("\x1b[H\x1b[2J");
  cursor_ = {1, 1};
  wrap_pending_ = false;
}

void console::move_cursor(int column, int row) {
  if (!active() || column < 1 || column > columns_ || row < 1 || row > rows_) return;
  char sequence[32];
  int n = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
  send({sequence, static_cast<std::size_t>(n)});
  cursor_ = {column, row};
  wrap_pending_ = false;
}

// /dev/tty is a device of its own that stands for the controlling terminal,
// so devices cannot be compared; a terminal whose session is ours is it.
bool console::shows(int fd) const {
  if (!active() || ::isatty(fd) != 1) return false;
  pid_t session = ::tcgetsid(fd);
  return session != -1 && session == ::getsid(0);
}

void console::shown(std::string_view text) {
  for (unsigned char c : text) {
    if (c == '\r') {
      cursor_.column = 1;
      wrap_pending_ = false;
    } else if (c == '\n') {  // the terminal's own output processing adds a carriage return
      cursor_.column = 1;
      if (cursor_.row < rows_) ++cursor_.row;
      wrap_pending_ = false;
    } else if (c == '\b') {
      if (cursor_.column > 1) --cursor_.column;
      wrap_pending_ = false;
    } else if (c == '\t') {
      cursor_.column = cursor_.column + 8 - (cursor_.column - 1) % 8;
      if (cursor_.column > columns_) cursor_.column = columns_;
    } else if (c >= 0x20 && c != 0x7F && (c & 0xC0) != 0x80) {  // UTF-8 continuation bytes take no cell
      if (wrap_pending_) {
        cursor_.column = 1;
        if (cursor_.row < rows_) ++cursor_.row;
        wrap_pending_ = false;
      }
      if (cursor_.column < columns_) {
        ++cursor_.column;
      } else {
        wrap_pending_ = true;
      }
    }
  }
}

}  // namespace platform
