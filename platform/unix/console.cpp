// The screen as POSIX (Linux) and WASI both drive it: a terminal that takes
// the VT/ANSI sequences, whose cursor is not asked for, so that nothing
// ever waits for a terminal that does not answer. Which terminal it is, its
// size and whose it is are each system's own (posix/, wasi/).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "system.h"
#include "unix.h"

namespace platform::system {
namespace {

// Every byte of the sequence, through the system's write. The screen gone
// is no failure of the program: nothing else depends on it.
void send(const screen& s, std::string_view sequence) {
  while (!sequence.empty()) {
    const transfer t = write(s.device, sequence.data(), sequence.size());
    if (t.error) return;
    sequence.remove_prefix(t.bytes);
  }
}

}  // namespace

bool term_places_cursor() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// A terminal has no modes to speak of: it is cleared.
void reset_screen(const screen& s) { clear_screen(s); }

void clear_screen(const screen& s) { send(s, "\x1b[H\x1b[2J"); }

void place_cursor(const screen& s, cursor_position at) {
  char sequence[32];
  int n = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", at.row, at.column);
  send(s, {sequence, static_cast<std::size_t>(n)});
}

bool ask_cursor(const screen&, cursor_position&) { return false; }

}  // namespace platform::system
