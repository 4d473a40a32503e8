// The DOS primitives of the screen: the PC's text screen through the video
// BIOS (int 10h), on display page 0. There is always one, so the console is
// always active; its cursor is the BIOS's own, which text written through
// DOS moves, so nothing is tracked here.
#include "console.h"

#include "dos_rules.h"
#include "interrupts.h"

namespace platform {
namespace {

using dos::registers;
using dos::video_call;

// Any value but no_handle: the screen is no DOS handle.
constexpr system::handle video_bios = 0x10;

}  // namespace

// The colours to clear with are those under the cursor now, before the
// program's mode switch blanks the screen with its own (service 08h: AH the
// attribute, AL the character).
console console::open() {
  console screen(video_bios);
  registers r = video_call({.ax = 0x0800, .bx = 0x0000});
  screen.attribute_ = dos::clear_attribute(static_cast<std::uint8_t>(r.ax >> 8));
  return screen;
}

console::console(system::handle screen) : screen_(screen) {}

console::~console() = default;

// The whole value in AX, as the program gives it.
void console::set_video_mode(std::uint16_t ax) {
  if (active()) video_call({.ax = ax});
}

// Service 06h with AL = 0 scrolls the whole window blank, in colours BH.
void console::clear_screen() {
  if (!active()) return;
  video_call({.ax = 0x0600, .bx = static_cast<std::uint16_t>(attribute_ << 8), .cx = dos::window_top_left,
              .dx = dos::window_bottom_right});
  video_call({.ax = 0x0200, .bx = 0x0000, .dx = dos::bios_position({1, 1})});
}

void console::move_cursor(int column, int row) {
  if (!active() || !dos::on_screen(column, row)) return;
  video_call({.ax = 0x0200, .bx = 0x0000, .dx = dos::bios_position({column, row})});
}

cursor_position console::cursor() const {
  if (!active()) return {};
  return dos::from_bios(video_call({.ax = 0x0300, .bx = 0x0000}).dx);
}

// A handle shows on the screen when it is the console device (IOCTL 4400h:
// the device bit and the console output bit).
bool console::shows(const stream& s) const {
  if (!active()) return false;
  registers r = dos::dos_call({.ax = 0x4400, .bx = static_cast<std::uint16_t>(s.handle())});
  return !r.carry && (r.dx & 0x82) == 0x82;
}

void console::shown(std::string_view) {}

}  // namespace platform
