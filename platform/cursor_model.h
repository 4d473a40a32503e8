// Where a terminal's cursor stands after what was written to it, worked out
// rather than asked for, so that knowing it can never hang on a terminal
// that does not answer. Clearing and moving set it; text moves it as a
// VT-style terminal does: printable characters advance it and wrap at the
// right margin (deferred, as terminals do, until the next character), CR
// and LF return and go down (the terminal's own output processing turns an
// LF into CR LF), BS goes back, TAB goes to the next stop of 8.
#pragma once

#include <string_view>

#include "system.h"

namespace platform {

using system::cursor_position;

class cursor_model {
 public:
  explicit cursor_model(int columns = 80, int rows = 25) : columns_(columns), rows_(rows) {}

  void cleared() { place({1, 1}); }
  void place(cursor_position at) {
    cursor_ = at;
    wrap_pending_ = false;
  }
  // The cursor after text has been shown at it.
  void shown(std::string_view text);
  // The screen has a new size; the cursor stays on it.
  void resized(int columns, int rows);

  cursor_position cursor() const { return cursor_; }
  // The cell behind the text shown last: the cursor's, but while a wrap is
  // pending the one past the right margin, off the screen (the terminal's
  // cursor stays on the last column then, where the text's last character
  // stands, and a character placed there would overwrite it).
  cursor_position behind_text() const { return wrap_pending_ ? cursor_position{columns_ + 1, cursor_.row} : cursor_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  void next_line();

  int columns_, rows_;
  cursor_position cursor_;
  bool wrap_pending_ = false;  // written to the last column: the next character wraps
};

}  // namespace platform
