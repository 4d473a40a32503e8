// The DOS primitives of the screen: the PC's text screen through the video
// BIOS (int 10h), on display page 0. There is always one, so the screen
// always opens; its cursor is the BIOS's own, which text written through
// DOS moves, and is asked for.
#include "system.h"

#include "dos_rules.h"
#include "interrupts.h"

namespace platform::system {
namespace {

using dos::registers;
using dos::video_call;

}  // namespace

// The screen is no DOS handle: it is the BIOS's, and keeps the colours to
// clear with, those under the cursor now, before the mode switch of
// reset_screen blanks the screen with its own (service 08h: AH the
// attribute, AL the character).
screen open_screen() {
  registers r = video_call({.ax = 0x0800, .bx = 0x0000});
  return {.open = true, .colours = dos::clear_attribute(static_cast<std::uint8_t>(r.ax >> 8))};
}

void close_screen(const screen&) {}

screen_size size_of(const screen&) { return {dos::screen_columns, dos::screen_rows}; }

// The text screen stays 80 by 25.
bool size_changed(const screen&) { return false; }

// Service 00h, set video mode (AH = 0), to mode 3 (AL): 80 by 25 colour
// text, blanked in grey on black, the cursor at the top-left.
void reset_screen(const screen&) { video_call({.ax = 0x0003}); }

// Service 06h with AL = 0 scrolls the whole window blank, in colours BH.
void clear_screen(const screen& s) {
  video_call({.ax = 0x0600, .bx = static_cast<std::uint16_t>(s.colours << 8), .cx = dos::window_top_left,
              .dx = dos::window_bottom_right});
  video_call({.ax = 0x0200, .bx = 0x0000, .dx = dos::bios_position({1, 1})});
}

void place_cursor(const screen&, cursor_position at) {
  if (dos::on_screen(at.column, at.row)) video_call({.ax = 0x0200, .bx = 0x0000, .dx = dos::bios_position(at)});
}

bool ask_cursor(const screen&, cursor_position& at) {
  at = dos::from_bios(video_call({.ax = 0x0300, .bx = 0x0000}).dx);
  return true;
}

// A handle shows on the screen when it is the console device (IOCTL 4400h:
// the device bit and the console output bit).
bool shows(const screen&, handle h) {
  constexpr std::uint16_t console_device = dos::is_device | dos::console_output;
  return (dos::device_information(static_cast<std::uint16_t>(h)) & console_device) == console_device;
}

// DOS runs one program at a time.
bool in_foreground(const screen&) { return true; }

}  // namespace platform::system
