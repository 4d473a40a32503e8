// The console over the system's screen primitives.
#include "console.h"

namespace platform {

console console::open() { return console(system::open_screen()); }

console::console(system::screen screen) : screen_(screen) {
  // Without a screen the model keeps its default size, 80 by 25.
  if (!active()) return;
  const system::screen_size size = system::size_of(screen_);
  model_ = cursor_model(size.columns, size.rows);
}

console::~console() {
  // A console that was moved from holds no open screen, so the screen is closed once, by its last
  // owner.
  if (active()) system::close_screen(screen_);
}

bool console::may_draw() {
  if (!active() || left_alone_) return false;
  // Asked afresh at each drawing call until the answer is once no; the early return then keeps it
  // so.
  left_alone_ = !system::in_foreground(screen_);
  return !left_alone_;
}

void console::reset() {
  if (!may_draw()) return;
  system::reset_screen(screen_);
  cleared();
}

void console::clear() {
  if (!may_draw()) return;
  system::clear_screen(screen_);
  cleared();
}

// A blank screen has no line left unfinished by the streams shown on it.
void console::cleared() {
  model_.cleared();
  // A stream redirected elsewhere keeps its unfinished line, which the blanking did not touch.
  for (stream* shown : {&standard_output(), &standard_error()})
    if (shows(*shown)) shown->line_ended();
}

bool console::move_cursor(int column, int row) {
  if (!may_draw()) return false;
  // The size is renewed before the bounds check: after a window shrinks from 80 columns to 60,
  // column 70 is refused.
  if (system::size_changed(screen_)) {
    const system::screen_size size = system::size_of(screen_);
    model_.resized(size.columns, size.rows);
  }
  if (column < 1 || column > model_.columns() || row < 1 || row > model_.rows()) return false;
  system::place_cursor(screen_, {column, row});
  model_.place({column, row});
  return true;
}

cursor_position console::cursor() const {
  // The model's position is the fallback, kept where ask_cursor does not overwrite it.
  cursor_position at = model_.behind_text();
  if (active()) system::ask_cursor(screen_, at);
  return at;
}

bool console::shows(const stream& s) const { return active() && system::shows(screen_, s.handle()); }

void console::shown(std::string_view text) {
  if (active()) model_.shown(text);
}

}  // namespace platform
