// The screen on POSIX systems: the controlling terminal (/dev/tty), its
// size from the terminal (TIOCGWINSZ, SIGWINCH) and its foreground from the
// terminal's process group. The sequences that drive it are unix/console.cpp.
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "system.h"
#include "unix.h"

namespace platform::system {
namespace {

int fd_of(const screen& s) { return static_cast<int>(s.device); }

// The terminal's notice that its window has changed size (SIGWINCH), kept
// until the console next asks: all that a signal handler can safely do. A
// word, not a bool: some processors (riscv64) have no lock-free atomic
// byte, and every one has a lock-free atomic int.
std::atomic<int> resize_noticed{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

void notice_resize(int) { resize_noticed.store(1); }

// With SA_RESTART, a read or write the notice interrupts goes on as if it
// had not come.
void listen_for_resizes() {
  struct sigaction action {};
  action.sa_handler = notice_resize;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGWINCH, &action, nullptr);
}

}  // namespace

// A terminal that cannot place the cursor (TERM=dumb, or none named) is no
// screen: it gets plain text only. The terminal is never opened as a
// standard stream: with standard output closed, /dev/tty would take the
// lowest free descriptor, 1, and what the program writes there would reach
// the terminal instead of failing as it must.
screen open_screen() {
  if (!term_places_cursor()) return {};
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && fd <= STDERR_FILENO) {
    const int above = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    fd = above;
  }
  if (fd < 0) return {};
  listen_for_resizes();
  return {.open = true, .device = fd};
}

void close_screen(const screen& s) { ::close(fd_of(s)); }

screen_size size_of(const screen& s) {
  winsize size{};
  if (::ioctl(fd_of(s), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
    return {size.ws_col, size.ws_row};
  return {};
}

bool size_changed(const screen&) { return resize_noticed.exchange(0) != 0; }

// /dev/tty is a device of its own that stands for the controlling terminal,
// so devices cannot be compared; a terminal whose session is ours is it.
bool shows(const screen&, handle h) {
  int fd = static_cast<int>(h);
  if (::isatty(fd) != 1) return false;
  pid_t session = ::tcgetsid(fd);
  return session != -1 && session == ::getsid(0);
}

// Neither call stops a job in the background, as a write to the terminal would.
bool in_foreground(const screen& s) {
  const pid_t foreground = ::tcgetpgrp(fd_of(s));
  return foreground != -1 && foreground == ::getpgrp();
}

}  // namespace platform::system
