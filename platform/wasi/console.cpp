// The screen on WASI: the host's terminal (xterm.js on the web page, a
// terminal under node), driven with the VT/ANSI sequences a Linux terminal
// takes (unix/console.cpp). WASI has no /dev/tty and no termios: the
// screen is the terminal that standard error or standard output goes to,
// so a program whose output streams are both redirected has none; its size
// is what the host says in COLUMNS and LINES (80 by 25 when it says
// nothing), and it does not change while the program runs, as no signal
// could tell of it.
#include <optional>
#include <string>

#include "system.h"
#include "unix.h"

namespace platform::system {
namespace {

// A count of cells that the host gave in a variable, or fallback when it
// gave none that makes sense.
int cells_in(const char* variable, int fallback) {
  const std::optional<std::string> value = environment_variable(variable);
  if (!value || value->empty() || value->size() > 4) return fallback;
  int cells = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') return fallback;
    cells = cells * 10 + (c - '0');
  }
  return cells > 0 ? cells : fallback;
}

}  // namespace

// A terminal that cannot place the cursor (TERM=dumb, or none named) is no
// screen: it gets plain text only, as on Linux.
screen open_screen() {
  if (!term_places_cursor()) return {};
  for (handle h : {standard_handle(standard_stream::error), standard_handle(standard_stream::output)})
    if (is_terminal(h)) return {.open = true, .device = h};
  return {};
}

// The screen is a standard stream's descriptor, which stays open.
void close_screen(const screen&) {}

screen_size size_of(const screen&) {
  const screen_size standard;
  return {cells_in("COLUMNS", standard.columns), cells_in("LINES", standard.rows)};
}

bool size_changed(const screen&) { return false; }

// The host has one terminal: every descriptor that is one shows on it.
bool shows(const screen&, handle h) { return is_terminal(h); }

// WASI has no process groups: a program is always its host's foreground.
bool in_foreground(const screen&) { return true; }

}  // namespace platform::system
