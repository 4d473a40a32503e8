// The screen, in place of the PC's video BIOS: on each system the console
// the program was started from (platform/<system>/console.cpp), even when
// standard output or standard error are redirected, as the BIOS screen was.
// Without one (cron, CI, a detached session, TERM=dumb) every operation does
// nothing and nothing is ever written.
#pragma once

#include <cstdint>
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
  console(console&& other) noexcept
      : screen_(other.screen_), model_(other.model_), attribute_(other.attribute_) {
    other.screen_ = system::no_handle;
  }
  console& operator=(console&&) = delete;
  ~console();

  bool active() const { return screen_ != system::no_handle; }

  // Video BIOS service 00h (AH = 0): set a mode; any text mode blanks the
  // screen and puts the cursor at the top-left. Other services do nothing.
  void set_video_mode(std::uint16_t ax);
  // Blanks the screen and puts the cursor at column 1, row 1.
  void clear_screen();
  // Moves the cursor; a position off the screen leaves it where it is.
  void move_cursor(int column, int row);
  cursor_position cursor() const;

  // True when writing to s puts text on this screen.
  bool shows(const stream& s) const;
  // Text that reached the screen through a stream: the cursor moves on.
  void shown(std::string_view text);

 private:
  explicit console(system::handle screen);
  void send(std::string_view sequence);

  system::handle screen_ = system::no_handle;
  cursor_model model_;  // where the system cannot be asked for the cursor
  std::uint16_t attribute_ = 0x07;  // the colours to clear with, where the system has them
};

}  // namespace platform
