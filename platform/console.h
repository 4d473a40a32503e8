// The screen the program was started from: cleared, its cursor read and
// moved, and text written through the standard streams shown on it, even
// when they are redirected. Each system supplies the screen's primitives
// (system.h); the bounds and the cursor's tracking are written once here.
// Without a screen (cron, CI, a detached session, TERM=dumb) every
// operation does nothing and nothing is ever written. A program that finds
// itself in the background (its process group not the terminal's
// foreground) leaves the screen alone from then on, for the rest of its
// run, as without one: what others drew there meanwhile is theirs, and
// the cursor the console tracked is no longer where it thinks.
#pragma once

#include <string_view>

#include "cursor_model.h"
#include "stream.h"

namespace platform {

class console {
 public:
  // The program's screen, or a console that does nothing.
  static console open();
  // A console that does nothing.
  console() = default;
  console(console&& other) noexcept : screen_(other.screen_), model_(other.model_), left_alone_(other.left_alone_) {
    other.screen_ = {};
  }
  console& operator=(console&&) = delete;
  ~console();

  bool active() const { return screen_.open; }

  // The screen as a program starts it: 80 by 25 colour text where the
  // system has modes, blanked, the cursor at column 1, row 1.
  void reset();
  // Blanks the screen in its colours and puts the cursor at column 1, row 1.
  void clear();
  // Moves the cursor, and says so; a position off the screen (as it stands
  // now: a window made smaller since is taken into account) leaves it
  // where it is.
  bool move_cursor(int column, int row);
  // The cell behind the text written last, where the next character goes
  // on a line long enough: off the screen (past its last column) when the
  // text has filled the line to its end.
  cursor_position cursor() const;

  // True when writing to s puts text on this screen.
  bool shows(const stream& s) const;
  // Text that reached the screen through a stream: the cursor moves on.
  void shown(std::string_view text);

 private:
  explicit console(system::screen screen);
  void cleared();
  // True while the program may draw: it has a screen and has never been
  // found in the background.
  bool may_draw();

  system::screen screen_;
  cursor_model model_;  // where the system cannot be asked for the cursor
  bool left_alone_ = false;  // found in the background once
};

}  // namespace platform
