// The screen on POSIX systems: the controlling terminal (/dev/tty), driven
// with VT/ANSI sequences; its cursor is tracked (cursor_model), not asked for.
#include "console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

console console::open() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return console();
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return console();
  return console(fd);
}

console::console(system::handle screen) : screen_(screen) {
  winsize size{};
  if (::ioctl(static_cast<int>(screen_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
    model_ = cursor_model(size.ws_col, size.ws_row);
}

console::~console() {
  if (active()) ::close(static_cast<int>(screen_));
}

// The screen gone is no failure of the program: nothing else depends on it.
void console::send(std::string_view sequence) { stream(screen_).write_all(sequence); }

void console::set_video_mode(std::uint16_t ax) {
  if ((ax >> 8) == 0x00) clear_screen();
}

void console::clear_screen() {
  if (!active()) return;
  send("\x1b[H\x1b[2J");
  model_.cleared();
}

void console::move_cursor(int column, int row) {
  if (!active() || column < 1 || column > model_.columns() || row < 1 || row > model_.rows()) return;
  char sequence[32];
  int n = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
  send({sequence, static_cast<std::size_t>(n)});
  model_.place({column, row});
}

cursor_position console::cursor() const { return model_.cursor(); }

// /dev/tty is a device of its own that stands for the controlling terminal,
// so devices cannot be compared; a terminal whose session is ours is it.
bool console::shows(const stream& s) const {
  int fd = static_cast<int>(s.handle());
  if (!active() || ::isatty(fd) != 1) return false;
  pid_t session = ::tcgetsid(fd);
  return session != -1 && session == ::getsid(0);
}

void console::shown(std::string_view text) {
  if (active()) model_.shown(text);
}

}  // namespace platform
