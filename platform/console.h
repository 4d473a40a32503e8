// The screen, in place of the PC's video BIOS: the controlling terminal,
// driven with VT/ANSI sequences. It is the screen even when standard output
// or standard error are redirected, as the BIOS screen was. Without a
// terminal (cron, CI, setsid) or with TERM=dumb (or unset), every operation
// does nothing and nothing is ever written.
//
// The cursor is tracked rather than asked for, so that reading it can never
// hang on a terminal that does not answer: clearing and moving set it, and
// text that reaches the screen through standard output or error moves it,
// as the terminal does (those streams report what they wrote; see watch).
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct cursor_position {
  int column = 1;  // counted from 1
  int row = 1;
  bool operator==(const cursor_position&) const = default;
};

class console {
 public:
  // The controlling terminal, or a console that does nothing.
  static console open_terminal();
  // A console that does nothing.
  console() = default;
  console(console&& other) noexcept;
  console& operator=(console&&) = delete;
  ~console();

  bool active() const { return fd_ >= 0; }

  // Video BIOS service 00h (AH = 0): set a mode; any text mode blanks the
  // screen and puts the cursor at the top-left. Other services do nothing.
  void set_video_mode(std::uint16_t ax);
  // Blanks the screen and puts the cursor at column 1, row 1.
  void clear_screen();
  // Moves the cursor; a position off the screen leaves it where it is.
  void move_cursor(int column, int row);
  cursor_position cursor() const { return cursor_; }

  // True when writing to fd puts text on this screen.
  bool shows(int fd) const;
  // Text that reached the screen through another descriptor: the cursor moves on.
  void shown(std::string_view text);

  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  explicit console(int fd);
  void send(std::string_view sequence);

  int fd_ = -1;
  int columns_ = 80, rows_ = 25;
  cursor_position cursor_;
  bool wrap_pending_ = false;  // written to the last column: the next character wraps
};

}  // namespace platform
